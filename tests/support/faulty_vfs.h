#pragma once
// A file layer for SQLite that forwards to the system's and can misbehave on cue: end the
// process just before its Nth change to a file (a kill at that moment), or fail chosen read,
// lock, open and write calls (a transient fault, a full disk). Install() makes it the default, so
// code under test opens its files through it without knowing.
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <new>

namespace faultvfs {

struct Plan {
    int exitBeforeChange =
        0;  // >0: _exit(0) just before this many file changes (write, sync, truncate, delete)
    int failReads = 0;   // the next this many xRead calls fail with an I/O error
    int failLocks = 0;   // the next this many xLock calls report the file busy
    int failOpens = 0;   // the next this many opens of a main database fail
    int failWrites = 0;  // the next this many xWrite calls find the disk full
    int changes = 0;     // file changes so far
    int syncs = 0;       // syncs so far (a commit's cost)
};

inline Plan& plan() {
    static Plan p;
    return p;
}

namespace detail {

struct File {
    sqlite3_file base;
    sqlite3_file* real;  // lives right after this struct
};

inline sqlite3_vfs*& RealVfs() {
    static sqlite3_vfs* real = nullptr;
    return real;
}

inline void BeforeChange() {
    Plan& p = plan();
    ++p.changes;
    if (p.exitBeforeChange > 0 && p.changes >= p.exitBeforeChange) _exit(0);
}

inline sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

inline int Close(sqlite3_file* f) {
    return Real(f)->pMethods->xClose(Real(f));
}
inline int Read(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    if (plan().failReads > 0) {
        --plan().failReads;
        return SQLITE_IOERR_READ;
    }
    return Real(f)->pMethods->xRead(Real(f), buf, amount, offset);
}
inline int Write(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    BeforeChange();
    if (plan().failWrites > 0) {
        --plan().failWrites;
        return SQLITE_FULL;
    }
    return Real(f)->pMethods->xWrite(Real(f), buf, amount, offset);
}
inline int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    BeforeChange();
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
inline int Sync(sqlite3_file* f, int flags) {
    BeforeChange();
    ++plan().syncs;
    return Real(f)->pMethods->xSync(Real(f), flags);
}
inline int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
inline int Lock(sqlite3_file* f, int level) {
    if (plan().failLocks > 0) {
        --plan().failLocks;
        return SQLITE_BUSY;
    }
    return Real(f)->pMethods->xLock(Real(f), level);
}
inline int Unlock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
inline int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
inline int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
inline int SectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
inline int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
inline int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
inline int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
inline void ShmBarrier(sqlite3_file* f) {
    Real(f)->pMethods->xShmBarrier(Real(f));
}
inline int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}

inline const sqlite3_io_methods kMethods = {2,
                                            Close,
                                            Read,
                                            Write,
                                            Truncate,
                                            Sync,
                                            FileSize,
                                            Lock,
                                            Unlock,
                                            CheckReservedLock,
                                            FileControl,
                                            SectorSize,
                                            DeviceCharacteristics,
                                            ShmMap,
                                            ShmLock,
                                            ShmBarrier,
                                            ShmUnmap,
                                            nullptr,
                                            nullptr};

inline int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    if ((flags & SQLITE_OPEN_MAIN_DB) != 0 && plan().failOpens > 0) {
        --plan().failOpens;
        f->pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    auto* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = RealVfs()->xOpen(RealVfs(), name, file->real, flags, outFlags);
    f->pMethods = file->real->pMethods != nullptr ? &kMethods : nullptr;
    return rc;
}

inline int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    BeforeChange();
    return RealVfs()->xDelete(RealVfs(), name, syncDir);
}

}  // namespace detail

/// Makes the faulty layer SQLite's default, with a clean plan.
inline void Install() {
    static sqlite3_vfs vfs;
    plan() = Plan{};
    if (detail::RealVfs() == nullptr) {
        detail::RealVfs() = sqlite3_vfs_find(nullptr);
        vfs = *detail::RealVfs();
        vfs.zName = "faulty";
        vfs.szOsFile = static_cast<int>(sizeof(detail::File)) + detail::RealVfs()->szOsFile;
        vfs.xOpen = detail::Open;
        vfs.xDelete = detail::Delete;
    }
    sqlite3_vfs_register(&vfs, 1);
}

/// Puts the system's layer back as the default.
inline void Uninstall() {
    if (detail::RealVfs() != nullptr) sqlite3_vfs_register(detail::RealVfs(), 1);
    plan() = Plan{};
}

}  // namespace faultvfs
