// kvusers --check on the file system of the user control file.
#pragma once
#include "platform/files/FileSystems.h"

// Its lines: local or shared, its mount and type, its locks, and on
// GlusterFS the client's caches with the commands that make them coherent.
void ReportFileSystem(const FileSystemReport& report);
