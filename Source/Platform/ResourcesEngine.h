#pragma once

#include "Platform/PackageFile.h"
#include "Platform/PackageManager.h"

#include <QtCore/private/qabstractfileengine_p.h>

#include <vector>

namespace qml
{
// Read-only Qt file engine over one path of a mounted resource package
// (/resources.obb/qml/MainLoader.qml). Qt creates one per file object that
// names a package path; it reads through its own platform::PackageFile.
class ResourcesEngine : public QAbstractFileEngine
{
public:
    explicit ResourcesEngine(const QString& packagePath);
    ~ResourcesEngine() override;

    bool open(QIODevice::OpenMode openMode) override;
    bool close() override;
    bool flush() override;
    bool syncToDisk() override;
    qint64 size() const override;
    qint64 pos() const override;
    bool seek(qint64 position) override;
    bool isSequential() const override;
    bool remove() override;
    bool copy(const QString& newName) override;
    bool rename(const QString& newName) override;
    bool renameOverwrite(const QString& newName) override;
    bool link(const QString& newName) override;
    bool mkdir(const QString& dirName, bool createParentDirectories) const override;
    bool rmdir(const QString& dirName, bool recurseParentDirectories) const override;
    bool setSize(qint64 size) override;
    bool caseSensitive() const override;
    bool isRelativePath() const override;
    QStringList entryList(QDir::Filters filters, const QStringList& filterNames) const override;
    FileFlags fileFlags(FileFlags type = FileInfoAll) const override;
    bool setPermissions(uint perms) override;
    QString fileName(FileName file = DefaultName) const override;
    uint ownerId(FileOwner owner) const override;
    QString owner(FileOwner owner) const override;
    QDateTime fileTime(FileTime time) const override;
    void setFileName(const QString& file) override;
    int handle() const override;
    Iterator* beginEntryList(QDir::Filters filters, const QStringList& filterNames) override;
    Iterator* endEntryList() override;
    qint64 read(char* data, qint64 maxlen) override;
    qint64 readLine(char* data, qint64 maxlen) override;
    qint64 write(const char* data, qint64 len) override;
    bool extension(Extension extension, const ExtensionOption* option = nullptr,
                   ExtensionReturn* output = nullptr) override;
    bool supportsExtension(Extension extension) const override;

private:
    // The entries of the directory that the filters keep, in listing order.
    std::vector<platform::PackageDirectoryEntry> filteredEntries(QDir::Filters filters) const;

    QString mPackagePath;
    platform::PackageFile mFile;
};

// Walks the entries of one package directory. next() and currentFileInfo()
// give full package paths; currentFileName() gives the entry's own name.
class ResourcesEngineIterator : public QAbstractFileEngineIterator
{
public:
    ResourcesEngineIterator(QDir::Filters filters, const QStringList& nameFilters,
                            std::vector<platform::PackageDirectoryEntry> entries);
    ~ResourcesEngineIterator() override;

    QString next() override;
    bool hasNext() const override;
    QString currentFileName() const override;
    QFileInfo currentFileInfo() const override;

private:
    // The full package path of the current entry; null outside the entries.
    QString currentPath() const;

    int mIndex = -1;
    std::vector<platform::PackageDirectoryEntry> mEntries;
};
} // namespace qml
