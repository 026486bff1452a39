/*
 * Builds the objects a page needs and puts their addresses into state, while the fixture's members
 * keep ownership.
 */
#include "pagefixture.h"

#include <QFile>

#include "core/errorlog/errorlog.h"

PageFixture::PageFixture()
{
    sleeper.SetInterval(1);
    db = std::make_unique<ErrorLogDatabase>(QFile::decodeName(dbDir.path()));
    // The table is built on the database, and members are destroyed in reverse order, so table
    // goes before db.
    table = std::make_unique<ErrorLogTable>(db.get());
    state.Sleeper1 = &sleeper;
    state.Label7 = &status;
    state.Database1 = db.get();
    state.wwTable1 = table.get();
}

PageFixture::~PageFixture() = default;

bool PageFixture::createTable()
{
    return CreateErrorLogTable(*table, QStringLiteral("Zelto_T1"));
}
