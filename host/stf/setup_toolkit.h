// The Setup Toolkit operations the setup program binds to: the frame, the
// install library, the INF source description, the copy queue, Program
// Manager groups and the directory test. Texts are NUL-terminated ANSI
// text; "true" is any non-zero result.
#pragma once

#include <cstdint>

#include "host/win16/windows.h"

// Frame (the backdrop window).
int FrameOpen(const char* command);  // 0 or -1: failure
int FrameToken(void);
HWND FrameWindow(void);
void FrameClose(void);

// Install library.
int InstallerAttach(int token, HWND frame);
void InstallerDetach(void);

// Source description and copy queue.
int SourceOpen(const char* infPath, int mode, int flags);
void CopyQueueClear(void);
int DestinationCreate(const char* directory, int mode);
int DestinationWritable(const char* directory);
int CopyQueueAddSection(const char* section, const char* sourceDir, const char* destDir);
std::int32_t CopyQueueShortfall(char* work1, char* work2, char* work3);  // three 32-byte areas
int CopyQueueRun(int token);  // 0 or negative: done; 48: cancelled; other positive: failed

// Program Manager groups.
int GroupCreate(const char* group, const char* path, int flags);
int GroupShow(const char* group, const char* command, int flags);
int GroupItemAdd(const char* group, const char* title, const char* commandLine, int flags);

// Detection; works with or without the frame.
int DirectoryPresent(const char* directory);
