// Names the program poller takes from an FTP server: the entries of a
// program's file list and the status files of a listing are outside input,
// and nothing they name may land outside the local program folder.
#pragma once

#include <QString>
#include <vector>

#include "walllink/FTPClient.h"
#include "walllink/TranFileInfo.h"
#include "zk4common/UploadTask.h"

// A list entry's name as a path below the program folder, with '/' between
// its parts. The controller writes them with one leading separator, which is
// dropped; false for a drive, a further leading separator, a ".." part, or
// nothing left.
bool ProgramRelativePath(const QString& name, QString& relative);

// Whether a listed status-file name is a plain name of the listed folder.
bool PlainListedName(const QString& name);

// The download records of a program's file list: each file fetched by its
// fingerprint name below "<LED>/Program/" and stored by its original name
// below "<local>/Program/". False and no records when any name is refused:
// the program is then not downloaded at all.
bool ProgramDownloads(const CUploadFtpProgFileList& list, const QString& localFolder, const QString& ledName,
                      std::vector<STranFileInfo>& out);

// The numbered command files of a listing that are newer than every command
// file of the local folder, smallest number first: numbers are remembered
// there. They keep their listed names, whose "cmd" may be in any case.
std::vector<SRemoteItem> CommandFilesToFetch(const std::vector<SRemoteItem>& listed,
                                             const QString& localFolder);
