/*
 * Lets tests observe a list's selection and the process's working directory.
 */
#include "listprobe.h"

#include <cstdlib>

#include <unistd.h>

#include "gui/controls/filelistbox.h"

QList<qint32> selection(const FileListBox& list)
{
    QList<qint32> out;
    for (qint32 i = 0; i < list.count(); ++i) {
        if (list.selected(i))
            out.append(i);
    }
    return out;
}

QByteArray currentDirectory()
{
    // Given a null buffer, glibc allocates one that fits, which is freed here once copied.
    char* cwd = ::getcwd(nullptr, 0);
    QByteArray out(cwd ? cwd : "");
    ::free(cwd);
    return out;
}
