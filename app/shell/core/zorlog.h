#pragma once

// The process log: one Qt message handler that forwards every message of
// every library to a rotating file, "zorbel.log" in the application root.
// Before the file is open, messages go to the console. Records are written
// at the file's end on every file system: where appends are refused
// (fusefat), without O_APPEND, at the end the writer knows.

#include <QString>
#include <QtGlobal>

// Opens the rotating file logger once (named after the application
// version); a later call only warns. A file that cannot be opened leaves the
// console logger in place and says so once.
void set_rotating_log(const QString &path, int maxFileSize, int maxFiles);

// The Qt message handler, installed with qInstallMessageHandler.
void QtLogOutputMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);

// Whether the rotating file logger is in use.
bool isRotatingLogOpen();
