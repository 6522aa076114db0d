#pragma once

// The file layer every SQLite connection of the process uses: the system's
// own, with one step more. fusefat (a FUSE vfat home) loses the data of a
// write that grows a file when the write before it on that file went to an
// earlier part of it, as SQLite's page writes do (the header page, then a
// new page at the end): the new store of the set-aside road, and any store
// that grows, read back malformed. So before a write that grows a file, its
// last byte is written again in place, unless the last write already ended
// there. Other file systems see one small write more per growth.

namespace PinStoreVfs {

// Makes the layer SQLite's default; once, before the first connection opens.
// False when SQLite refused it (the system's layer stays).
bool install();

} // namespace PinStoreVfs
