#pragma once

#include <memory>

#include <QLabel>

#include "core/errorlog/errorlogtable.h"
#include "core/fileops/sleeper.h"
#include "gui/pages/mainstate.h"
#include "testdir.h"

/// What a page runs on in a test: a sleeper at its fastest, the status line
/// and the error-log table in a temporary directory of its own, all in state.
/// Pages built on state must go before the fixture does.
class PageFixture
{
public:
    PageFixture();
    ~PageFixture();
    Q_DISABLE_COPY_MOVE(PageFixture)

    /// Creates the error-log table; false when that fails.
    bool createTable();

    TestDir dbDir;
    TSleeper sleeper;
    QLabel status;
    std::unique_ptr<ErrorLogDatabase> db;
    std::unique_ptr<ErrorLogTable> table;
    MainState state;
};
