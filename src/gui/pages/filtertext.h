#pragma once

#include <QString>

/// The rows of the file-type filter boxes of the Stamp and Attributes pages:
/// label and pattern alternating, all separated by "|"; the first row is
/// the one shown at start.
inline const QString kFilterText = QStringLiteral("All files (*.*)|*.*"
                                                  "|Text (*.txt)|*.txt"
                                                  "|C/C++ source|*.c;*.h;*.cpp"
                                                  "|Python (*.py)|*.py"
                                                  "|Shell (*.sh)|*.sh"
                                                  "|Web pages|*.htm;*.html"
                                                  "|Images|*.png;*.jpg;*.gif"
                                                  "|PDF (*.pdf)|*.pdf"
                                                  "|Archives|*.zip;*.gz"
                                                  "|Data|*.csv;*.json"
                                                  "|Logs (*.log)|*.log"
                                                  "|Backups (*.bak)|*.bak");
