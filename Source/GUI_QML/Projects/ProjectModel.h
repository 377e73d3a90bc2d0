#pragma once

#include <QAbstractListModel>

#include <functional>
#include <string>
#include <vector>

namespace qml
{
// The list model of the project browser: the user's projects and project
// folders as one flat list that the user interface lays out as a grid of two
// columns. The list starts with a head entry, then the folders and projects
// of the top of the projects folder in the order the user chose. One folder
// at a time may be open: its projects then stand as a block starting in
// column 0 of the grid row after the folder's own row, blanks filling the
// gaps so that the block starts and ends on a row of its own. A search
// replaces the rows with the matching projects until the next refresh.
//
// An entry stores only its key and its marks; names, dates and thumbnails
// are asked from the project manager whenever a role is read. The sort mode
// and the open folder are the project manager wrapper's. GUI thread only.
class ProjectModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // One entry, copied by value. The key is a project's archive path as the
    // project manager registers it, or a folder's path relative to the
    // projects folder ("/"-separated); it is empty for the head entry
    // (a directory) and for blanks (not directories).
    struct ModelStorage
    {
        ModelStorage(std::string key, bool isDirectory, bool inDirectory, bool isCurrent, bool selected);

        bool isHead() const { return isDirectory && key.empty(); }
        bool isBlank() const { return !isDirectory && key.empty(); }
        // The key's last path component cut before its last "."; the sort
        // key is its accent- and case-insensitive search key.
        std::string baseName() const;
        std::string sortKey() const;

        bool isCurrent;
        bool isDirectory;
        bool inDirectory;
        bool selected;
        std::string key;
    };
    // True when the first entry comes before the second in the current sort
    // mode; a strict weak ordering over any entries of the model.
    using SortFunction = std::function<bool(const ModelStorage&, const ModelStorage&)>;

    explicit ProjectModel(QObject* parent = nullptr);
    ~ProjectModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // What the user interface shows of an entry; invalid outside the rows,
    // for unknown roles and for a project the manager no longer knows
    // (except its selection mark).
    QVariant data(const QModelIndex& index, int role) const override;
    // Selects an entry ("selected", any row), renames a folder or a
    // registered project ("name") through the project manager: false for
    // rows outside the list, other roles, names no project or folder may
    // take, and what the manager refuses.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Re-sorts the entries in the current sort mode (both arguments are
    // ignored), keeping equal entries in their order, and places the open
    // folder's block again.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QHash<int, QByteArray> roleNames() const override;

    // The full rebuild from the project manager, as one model reset; the
    // entries listed again keep their selection marks, the others' go.
    void refresh();
    // Removes the open block and every blank, then shows the folder's block
    // (nothing more for an empty folder name).
    void openFolder(const std::string& folder);
    // Moves rows so that the open folder's block starts again in column 0 of
    // the row after the folder's, after rows were deleted.
    void realignFolderContents();
    // The head entry and the projects whose name contains the text, accents
    // and case ignored, in any folder; an empty text refreshes.
    void filter(const std::string& text);
    // The index of the first entry with that directory flag and key; an
    // invalid index (row -1) when there is none.
    QModelIndex indexOf(bool isDirectory, const std::string& key) const;

    // The incremental changes between two rebuilds, as the project manager
    // reports them; each sends single-row insertions, removals and moves and
    // keeps the open folder's block on its grid row with an even length.
    // A project (archive path) or folder (relative path) that appeared;
    // shown only when it lies at the top of the projects folder or, for a
    // project, in the open folder.
    void addEntry(const std::string& key, bool isDirectory);
    // Inserts the entry where its order and the block's layout put it.
    void placeEntry(const ModelStorage& entry);
    // Removes the first entry with that directory flag and key; the open
    // folder's block closes first when the folder itself goes.
    void removeEntry(bool isDirectory, const std::string& key);
    // A new key for the first entry with the old one; it keeps its row
    // until the next sort.
    void renameEntry(const std::string& oldKey, const std::string& newKey);
    // A folder renamed or moved (absolute paths): its entry and the entries
    // of the projects inside it take the new paths.
    void directoryMoved(const std::string& oldPath, const std::string& newPath);
    // The mark of the project open in the editor.
    void clearCurrent();
    void setCurrentEntry(const std::string& key);

    // The rows, and the open folder's block as last copied (empty when no
    // folder is open), for diagnostics.
    const std::vector<ModelStorage>& entries() const { return mEntries; }
    const std::vector<ModelStorage>& folderEntries() const { return mFolderEntries; }

    // The selection marks, which clearSelection clears (a rebuild clears
    // those of the entries it no longer lists).
    void clearSelection();
    // The selected entries' keys, in row order.
    std::vector<std::string> selectedKeys() const;
    bool hasSelection() const;
    bool hasSelectedDirectory() const;

    // The order of the wrapper's sort mode (mode 1 for a value outside 0 to
    // 3). The function reads the project manager's dates as they are when it
    // is made: make a new one after the projects changed.
    SortFunction sortFunction() const;
    // Sorts the entries in place in the current order; equal entries keep
    // their order.
    void sortEntries(std::vector<ModelStorage>& list) const;
    // Inserts the entry before the first entry that does not come before it,
    // without a notification of its own (for use inside a reset).
    void insertSorted(const ModelStorage& entry);
    // Inserts or removes one row with its notifications; the row.
    int insertAt(int row, const ModelStorage& entry);
    int removeAt(int row);

    // The thumbnail address of a project archive for the "buffer-image"
    // image provider: its UTF-8 path in Base64 (with padding).
    static QString thumbnailPath(const std::string& archivePath);

private:
    void insertSorted(const ModelStorage& entry, const SortFunction& less);
    // The open folder's block, copied from mFolderEntries, after its anchor
    // row: the folder's neighbour when the folder stands in column 0 (a row
    // blank first when nothing follows it), else the folder itself. Inside a
    // reset the insertions send no notification. Without a folder entry of
    // that key no block is shown and mFolderEntries is emptied.
    void placeFolderEntries(const std::string& folder, bool notify);
    // Appends a block blank when the block does not fill its last row.
    void padFolderEntries();

    // Rows of the open folder's block: the first one holding an entry of
    // the block (the row count when there is none) and the first one after
    // it that does not.
    int blockStart() const;
    int blockEnd() const;
    // The row of the first entry for which the predicate holds, the row
    // count when none does.
    int findRow(const std::function<bool(const ModelStorage&)>& predicate) const;
    // The first row of [first, last) whose entry does not come before the
    // entry in the current order.
    int lowerBound(int first, int last, const ModelStorage& entry) const;
    // Moves one row so that it stands before the entry now at the
    // destination row, with the move notifications.
    void moveRow(int row, int destination);
    void placeFolderProject(const ModelStorage& entry);
    void placeMainProject(const ModelStorage& entry);
    void placeFolder(const ModelStorage& entry);
    // After the main order changed: the open folder's block starts again on
    // the grid row after the folder's; for an open folder without projects,
    // a row blank follows the folder when it is the last entry in column 0
    // and no other row blank is left.
    void alignBlock();
    // Data-changed over every row, all roles.
    void allRowsChanged();

    int mColumnCount = 2;
    std::vector<ModelStorage> mEntries;
    std::vector<ModelStorage> mFolderEntries;
};
} // namespace qml
