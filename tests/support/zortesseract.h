#pragma once

// tesseract, which tests run to read text off the screen as a user would,
// reads on one thread. Left to itself it starts an OpenMP thread per
// processor, and those wait for each other by spinning: a long terminal page
// took 34 s of processor time instead of 5 s, and minutes where the
// processors were busy with other tests. Callers: the capture desktop's
// number reading and the device pixel test's toolbar words (through
// zorRunHelper, with the variable below), the long screenshot's terminal
// page, the tutorial demo.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>

inline const QByteArray kZorTesseractOneThread = QByteArrayLiteral("OMP_THREAD_LIMIT=1");

inline void zorTesseractOnOneThread(QProcess &tesseract)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const int equals = kZorTesseractOneThread.indexOf('=');
    environment.insert(QString::fromLatin1(kZorTesseractOneThread.left(equals)),
                       QString::fromLatin1(kZorTesseractOneThread.mid(equals + 1)));
    tesseract.setProcessEnvironment(environment);
}
