#pragma once

#include <QProcess>
#include <QStringList>

#include <string>

// What one run of the built pmo-render program gave.
struct RunResult
{
    int exitCode = -1; // -1 when it did not end normally within a minute
    std::string out;
    std::string err;
};

inline RunResult runPmoRender(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(PMO_RENDER_PATH), args);
    RunResult result;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}
