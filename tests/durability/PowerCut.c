// A simulated power cut, preloaded (LD_PRELOAD) into a program that writes a folder.
//
// It keeps a shadow of what the disk holds for sure: the content a file had when it was last
// flushed (fsync, fdatasync) and the names a folder had when it was last flushed; at the start
// everything in the folder counts as flushed. Writes, renames, links and removals not yet flushed
// are what a power cut loses.
//
// Environment:
//   POWERCUT_DIR    the watched folder (absolute, no trailing slash); its subfolders are watched too
//   POWERCUT_SHADOW where the disk's content after the cut is written (a folder that does not exist)
//   POWERCUT_AT     the cut: the n-th event (1-based) happens no more; 0 counts events only
//   POWERCUT_COUNT  file that receives the number of events when the program ends (counting run)
// Events: every flush, rename, link and removal in the watched folder, and every write to the
// standard output (where the program reports what it has done), so a cut can fall just after a
// report. At the cut the shadow is written out and the process is killed.

#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

typedef struct {
    ino_t inode;
    char* data;
    size_t size;
} Content;

typedef struct {
    char name[NAME_MAX + 1];
    ino_t inode;
} Entry;

typedef struct {
    char path[PATH_MAX]; // relative to the watched folder ("" for itself)
    Entry* entries;
    size_t count;
} Folder;

static char root[PATH_MAX];
static size_t rootLength;
static long cutAt;
static long events;
static Content* contents;
static size_t contentCount;
static Folder* folders;
static size_t folderCount;
static int busy; // inside the shim's own file calls

static ssize_t (*real_write)(int, const void*, size_t);
static int (*real_fsync)(int);
static int (*real_fdatasync)(int);
static int (*real_rename)(const char*, const char*);
static int (*real_renameat)(int, const char*, int, const char*);
static int (*real_unlink)(const char*);
static int (*real_link)(const char*, const char*);

static void Resolve(void)
{
    if (real_write != NULL)
        return;
    real_write = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    real_fsync = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    real_fdatasync = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    real_rename = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    real_renameat = (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
    real_unlink = (int (*)(const char*))dlsym(RTLD_NEXT, "unlink");
    real_link = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "link");
}

static int Watched(const char* path)
{
    return rootLength > 0 && strncmp(path, root, rootLength) == 0 && (path[rootLength] == '/' || path[rootLength] == 0);
}

static char* ReadAll(const char* path, size_t* size)
{
    *size = 0;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return NULL;
    size_t capacity = 1 << 16;
    char* data = malloc(capacity);
    for (;;) {
        if (*size == capacity)
            data = realloc(data, capacity *= 2);
        const ssize_t n = read(fd, data + *size, capacity - *size);
        if (n <= 0)
            break;
        *size += (size_t)n;
    }
    close(fd);
    return data;
}

static void KeepContent(ino_t inode, const char* path)
{
    size_t size = 0;
    char* data = ReadAll(path, &size);
    if (data == NULL)
        return;
    for (size_t i = 0; i < contentCount; ++i)
        if (contents[i].inode == inode) {
            free(contents[i].data);
            contents[i].data = data;
            contents[i].size = size;
            return;
        }
    contents = realloc(contents, (contentCount + 1) * sizeof *contents);
    contents[contentCount++] = (Content){inode, data, size};
}

// Takes the folder's present names as flushed; with `withContent`, the files' contents too, and
// its subfolders' as well.
static void KeepFolder(const char* path, int withContent)
{
    const char* relative = path + rootLength + (path[rootLength] == '/' ? 1 : 0);
    size_t index = folderCount;
    for (size_t i = 0; i < folderCount; ++i)
        if (strcmp(folders[i].path, relative) == 0)
            index = i;
    if (index == folderCount) {
        folders = realloc(folders, (folderCount + 1) * sizeof *folders);
        memset(&folders[folderCount], 0, sizeof *folders);
        snprintf(folders[folderCount].path, sizeof folders[folderCount].path, "%s", relative);
        ++folderCount;
    }
    folders[index].count = 0;
    DIR* dir = opendir(path);
    if (dir == NULL)
        return;
    char (*subfolders)[PATH_MAX] = NULL;
    size_t subfolderCount = 0;
    for (struct dirent* e; (e = readdir(dir)) != NULL;) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
            continue;
        char full[PATH_MAX];
        snprintf(full, sizeof full, "%s/%s", path, e->d_name);
        struct stat st;
        if (lstat(full, &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (withContent) {
                subfolders = realloc(subfolders, (subfolderCount + 1) * sizeof *subfolders);
                memcpy(subfolders[subfolderCount++], full, sizeof full);
            }
            continue;
        }
        if (!S_ISREG(st.st_mode))
            continue;
        Folder* folder = &folders[index];
        folder->entries = realloc(folder->entries, (folder->count + 1) * sizeof *folder->entries);
        Entry* entry = &folder->entries[folder->count++];
        snprintf(entry->name, sizeof entry->name, "%s", e->d_name);
        entry->inode = st.st_ino;
        if (withContent)
            KeepContent(st.st_ino, full);
    }
    closedir(dir);
    for (size_t i = 0; i < subfolderCount; ++i)
        KeepFolder(subfolders[i], 1);
    free(subfolders);
}

static void WriteShadow(void)
{
    const char* shadow = getenv("POWERCUT_SHADOW");
    if (shadow == NULL)
        return;
    mkdir(shadow, 0755);
    for (size_t f = 0; f < folderCount; ++f) {
        char folderPath[PATH_MAX];
        snprintf(folderPath, sizeof folderPath, "%s/%s", shadow, folders[f].path);
        mkdir(folderPath, 0755);
        for (size_t e = 0; e < folders[f].count; ++e) {
            char file[PATH_MAX];
            snprintf(file, sizeof file, "%s/%s", folderPath, folders[f].entries[e].name);
            const int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0)
                continue;
            // A file never flushed under this inode is empty after the cut.
            for (size_t c = 0; c < contentCount; ++c)
                if (contents[c].inode == folders[f].entries[e].inode) {
                    for (size_t done = 0; done < contents[c].size;) {
                        const ssize_t n = real_write(fd, contents[c].data + done, contents[c].size - done);
                        if (n <= 0)
                            break;
                        done += (size_t)n;
                    }
                    break;
                }
            close(fd);
        }
    }
}

static void Event(void)
{
    ++events;
    if (cutAt > 0 && events == cutAt) {
        busy = 1;
        WriteShadow();
        kill(getpid(), SIGKILL);
    }
}

__attribute__((constructor)) static void Start(void)
{
    Resolve();
    const char* dir = getenv("POWERCUT_DIR");
    if (dir == NULL || *dir == 0)
        return;
    snprintf(root, sizeof root, "%s", dir);
    rootLength = strlen(root);
    cutAt = getenv("POWERCUT_AT") != NULL ? atol(getenv("POWERCUT_AT")) : 0;
    busy = 1;
    KeepFolder(root, 1);
    busy = 0;
}

__attribute__((destructor)) static void Stop(void)
{
    const char* count = getenv("POWERCUT_COUNT");
    if (count == NULL || rootLength == 0)
        return;
    FILE* out = fopen(count, "w");
    if (out != NULL) {
        fprintf(out, "%ld\n", events);
        fclose(out);
    }
}

static int FdPath(int fd, char* path)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, PATH_MAX - 1);
    if (n <= 0)
        return 0;
    path[n] = 0;
    return Watched(path);
}

static void Flushed(int fd)
{
    char path[PATH_MAX];
    struct stat st;
    if (busy || rootLength == 0 || fstat(fd, &st) != 0 || !FdPath(fd, path))
        return;
    Event();
    busy = 1;
    if (S_ISDIR(st.st_mode))
        KeepFolder(path, 0);
    else if (S_ISREG(st.st_mode)) {
        char proc[64];
        snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
        KeepContent(st.st_ino, proc);
    }
    busy = 0;
}

int fsync(int fd)
{
    Resolve();
    const int rc = real_fsync(fd);
    if (rc == 0)
        Flushed(fd);
    return rc;
}

int fdatasync(int fd)
{
    Resolve();
    const int rc = real_fdatasync(fd);
    if (rc == 0)
        Flushed(fd);
    return rc;
}

// The copy is done by read and write, so that its data passes where the shim sees it.
ssize_t copy_file_range(int in, loff_t* inOffset, int out, loff_t* outOffset, size_t length, unsigned int flags)
{
    (void)in, (void)inOffset, (void)out, (void)outOffset, (void)length, (void)flags;
    errno = ENOSYS;
    return -1;
}

ssize_t write(int fd, const void* data, size_t size)
{
    Resolve();
    if (!busy && fd == STDOUT_FILENO && rootLength > 0) {
        const ssize_t n = real_write(fd, data, size);
        Event(); // just after a report
        return n;
    }
    return real_write(fd, data, size);
}

static void PathEvent(const char* path)
{
    char absolute[PATH_MAX];
    if (busy || rootLength == 0)
        return;
    if (path[0] != '/') {
        if (getcwd(absolute, sizeof absolute) == NULL)
            return;
        strncat(absolute, "/", sizeof absolute - strlen(absolute) - 1);
        strncat(absolute, path, sizeof absolute - strlen(absolute) - 1);
        path = absolute;
    }
    if (Watched(path))
        Event();
}

int rename(const char* from, const char* to)
{
    Resolve();
    PathEvent(to);
    return real_rename(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    Resolve();
    if (toDir == AT_FDCWD)
        PathEvent(to);
    return real_renameat(fromDir, from, toDir, to);
}

int unlink(const char* path)
{
    Resolve();
    PathEvent(path);
    return real_unlink(path);
}

int link(const char* from, const char* to)
{
    Resolve();
    PathEvent(to);
    return real_link(from, to);
}
