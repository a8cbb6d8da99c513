#pragma once

// Why a request or a step of the update failed: a kind, which the message names in the user's
// language, the numbers and names that message shows, and the English detail the update log
// keeps.

#include <QString>
#include <QStringList>

enum class ReasonKind {
    None,
    // A request.
    NoConnection,      // values: the connect bound in ms
    NotComplete,       // the whole request's bound in ms
    NoBytes,           // the inactivity bound in ms
    TooSlow,           // the fewest bytes, the window in ms
    HttpStatus,        // the status
    AnnouncedTooLarge, // the bytes announced, the most allowed
    ReceivedTooLarge,  // the most allowed
    NotStored,
    ConnectionRefused,
    HostNotFound,
    ConnectionClosed,
    SecureConnection,
    NotUnpacked,
    NetworkError,
    // The update information file.
    NoVersion,
    BadProgramVersion,
    LineIncomplete,
    UnknownFolder,
    TargetNotAllowed,
    BadSize,       // the file
    SizeOverLimit, // the file, the bytes declared, the MiB allowed
    BadHash,
    ForeignSource,
    NamedTwice,
    NothingToDo,
    VersionChanged,
    // Space and writing. A folder not made or a file not written has a kind for each common
    // cause of the system's; any other cause has the system's words as a value.
    NoSpace,       // KiB needed, KiB free
    FolderNotMade, // the system's words
    FolderPathMissing,
    FolderPathNotFolder,
    FolderNoPermission,
    FolderReadOnly,
    FolderDiskError,
    FolderDiskFull,
    NotWritten, // the system's words
    FilePathMissing,
    FilePathNotFolder,
    FileNoPermission,
    FileReadOnly,
    FileDiskError,
    FileDiskFull,
    // The downloaded file's content.
    SizeMismatch, // the bytes received, the bytes declared
    HashMismatch,
    NoDatabaseHeader,
    CatalogueFormat, // the write and read format bytes
    CatalogueUnreadable,
    CatalogueDamaged,
    TableMissing,  // the table
    ColumnMissing, // table.column
    SchemaUnavailable,
    PictureNotPng,
    PictureTooWide,  // width, height, the largest side
    PictureTooLarge, // width, height, MiB needed, MiB allowed
    PictureDamaged,
};
inline constexpr int kReasonKinds = static_cast<int>(ReasonKind::PictureDamaged) + 1;

struct FailureReason {
    ReasonKind kind = ReasonKind::None;
    // English, ready for the log: text from a server or a library in it is already made safe.
    QString detail = {};
    QStringList values = {};
};
