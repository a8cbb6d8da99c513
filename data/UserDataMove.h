#pragma once

// The user's files that earlier versions kept beside the program, moved into the data root.

#include <QString>
#include <QStringList>

struct UserDataMove {
    QStringList moved; // paths below the folders ("VLM/ABC1D23_20240310140500.VLM")
    QStringList left;  // the same for the files that stayed beside the program
};

// The recordings ("VLM"), the usage log ("log") and the settings file found in programFolder go
// to the same places in dataRoot: each file is copied, the copy compared with its source, then
// the source removed. A name already taken in dataRoot by other content keeps its file there and
// the program's one where it is (nothing stored is overwritten); the same content there only
// removes the program's copy. Folders emptied by the move are removed. Why a file stayed is
// logged. Nothing happens when both are the same folder.
UserDataMove MoveUserDataToDataRoot(const QString& programFolder, const QString& dataRoot);
