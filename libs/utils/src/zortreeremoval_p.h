#pragma once

// Removes a tree inside an open folder with openat/unlinkat alone: links go
// as links and are never entered, and folders their owner has shut (mode
// 000, no write) are opened up first. Plain POSIX, so the upgrade installer,
// which links no library of ours, builds it too.

// True when nothing is left at name inside folderFd.
bool zorRemoveTreeAt(int folderFd, const char *name);
