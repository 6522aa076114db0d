#pragma once

// tesseract, which tests run to read text off the screen as a user would,
// reads on one thread. Left to itself it starts an OpenMP thread per
// processor, and those wait for each other by spinning: a long terminal page
// took 34 s of processor time instead of 5 s, and minutes where the
// processors were busy with other tests. Callers: the capture desktop's
// number reading, the long screenshot's terminal page, the tutorial demo.

#include <QProcess>
#include <QProcessEnvironment>

inline void zorTesseractOnOneThread(QProcess &tesseract)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    tesseract.setProcessEnvironment(environment);
}
