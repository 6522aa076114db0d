#pragma once

// The heap behaviour model runs rely on: tensors up to 32 MiB are reused from
// the heaps, and no heap keeps a large free top.
void zorBoundTensorHeap();
// Gives the pages of free blocks in all heaps back to the system.
void zorReleaseFreedHeap();
