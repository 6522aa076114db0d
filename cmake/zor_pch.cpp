// The host of the shared precompiled header set; it compiles nothing of its own.
