#include "Platform/LinuxSpecifications.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace platform
{
namespace
{
LinuxSpecifications* gInstance = nullptr;

std::string withSlashes(const QString& path)
{
    QString text = path;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return text.toStdString();
}
} // namespace

LinuxSpecifications::LinuxSpecifications()
{
    gInstance = this;
}

LinuxSpecifications::~LinuxSpecifications()
{
    if (gInstance == this)
        gInstance = nullptr;
}

LinuxSpecifications* LinuxSpecifications::instance()
{
    return gInstance;
}

std::string LinuxSpecifications::documentsAppPath() const
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return std::string();
    return withSlashes(documents + QLatin1Char('/') + QCoreApplication::applicationName());
}

std::string LinuxSpecifications::localAppDataPath() const
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The data home is created as the system's own folders would be; the
    // organisation and application folders are left to their writers.
    if (data.isEmpty() || !QDir().mkpath(data))
        return std::string();
    return withSlashes(data + QLatin1Char('/') + QCoreApplication::organizationName() +
                       QLatin1Char('/') + QCoreApplication::applicationName());
}

void LinuxSpecifications::shareFiles(const std::vector<std::string>&, int) {}
} // namespace platform
