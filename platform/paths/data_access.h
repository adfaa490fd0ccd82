// Who may reach the suite's data folder and what the suite writes in it: the user alone, or the
// user and the group the service shares its data folder with. Every program that makes folders or
// files there takes its modes from here, so that received messages, logs and the settings (with
// their stored passwords) are never open to every user of the machine.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

enum class DataAccess {
    kOwner,         // folders 0700, files 0600
    kServiceGroup,  // folders 2770, files 0660: the service's data folder, shared with its group
};

// kServiceGroup for a folder that the service shares with its group (a setgid folder, as the
// service's unit makes its state folder), kOwner for any other, and for one not made yet.
DataAccess DataFolderAccess(std::string_view folder);

mode_t DataFolderMode(DataAccess access);
mode_t DataFileMode(DataAccess access);

// From now on this process creates its files and folders with no more access than `access`
// gives (its file creation mask: 077, or 007 for the service's group).
void UseDataAccess(DataAccess access);

// The mode a new file made with `requested` gets under this process's file creation mask.
mode_t CreationMode(mode_t requested = 0666);

// Makes the folder and every missing folder above it with the folder mode of `access`; a folder
// that exists already is narrowed to it (its contents are left alone). False with the errno in
// `error`.
bool MakeDataFolder(const std::string& folder, DataAccess access, int* error = nullptr);

// Narrows a data folder to `access`: the folder, the files in it and the suite's subfolders
// (Service, Spool, In, Logs, ...) with all they hold. The user's own keep no access for anyone
// else, the service's none for others outside its group. Contents stay, links are not followed,
// entries of other users and folders the suite does not make are left as they are. The number of
// entries whose mode changed.
int NarrowDataAccess(const std::string& folder, DataAccess access);

// The service's data folder and its folders of the service's own files (Service: the log book,
// the schedule; Logs: its protocol logs), made where missing, get the sticky bit where this user
// owns them: a member of the group may still add files there and write what the group may write,
// but no longer remove or replace a file of another user (the settings, the log book, a log).
// The settings (movrafax.ini) and the protocol logs of Logs, where this user owns them, lose the
// group's write access, so that no member rewrites them in place; the group still reads them.
// False with the errno in `error` when a folder cannot be made or changed.
bool ProtectServiceFolders(const std::string& folder, int* error = nullptr);

}  // namespace platform
