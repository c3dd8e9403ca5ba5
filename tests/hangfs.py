#!/usr/bin/python3
"""A file system that mirrors a folder and stops answering on command.

Usage: hangfs.py BACKING MOUNTPOINT
Lines on standard input: "hang" blocks every request from then on, "release" answers them
again; a hang ends by itself after a minute, so that a program that waits for ever on it
cannot hold a test run for longer. At the end of standard input (the test has ended, or died) it releases, unmounts and
exits, so that nothing stays stuck behind it.
"""

import errno
import os
import subprocess
import sys
import threading

from fusepy import FUSE, FuseOSError, Operations

answering = threading.Event()
answering.set()


class HangFS(Operations):
    def __init__(self, root):
        self.root = os.path.realpath(root)

    def __call__(self, op, path, *args):
        # Every request waits here while the share "hangs".
        answering.wait()
        try:
            return super().__call__(op, self.root + path, *args)
        except OSError as e:
            raise FuseOSError(e.errno or errno.EIO)

    def access(self, path, mode):
        if not os.access(path, mode):
            raise FuseOSError(errno.EACCES)

    def getattr(self, path, fh=None):
        st = os.lstat(path)
        return {key: getattr(st, key) for key in (
            'st_atime', 'st_ctime', 'st_gid', 'st_mode', 'st_mtime', 'st_nlink', 'st_size',
            'st_uid')}

    def readdir(self, path, fh):
        return ['.', '..'] + os.listdir(path)

    def statfs(self, path):
        st = os.statvfs(path)
        return {key: getattr(st, key) for key in (
            'f_bavail', 'f_bfree', 'f_blocks', 'f_bsize', 'f_favail', 'f_ffree', 'f_files',
            'f_flag', 'f_frsize', 'f_namemax')}

    chmod = os.chmod
    mkdir = os.mkdir
    rmdir = os.rmdir
    unlink = os.unlink
    utimens = os.utime

    def chown(self, path, uid, gid):
        os.chown(path, uid, gid)

    def rename(self, old, new):
        os.rename(old, self.root + new)

    def create(self, path, mode, fi=None):
        return os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)

    def open(self, path, flags):
        return os.open(path, flags)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        return os.pwrite(fh, data, offset)

    def truncate(self, path, length, fh=None):
        with open(path, 'r+') as f:
            f.truncate(length)

    def flush(self, path, fh):
        return os.fsync(fh)

    def fsync(self, path, datasync, fh):
        return os.fsync(fh)

    def release(self, path, fh):
        return os.close(fh)


def control(mountpoint):
    for line in sys.stdin:
        word = line.strip()
        if word == 'hang':
            answering.clear()
            threading.Timer(60, answering.set).start()
        elif word == 'release':
            answering.set()
        # Told back, so that the test knows the gate has moved before it goes on.
        print(word, flush=True)
    answering.set()
    subprocess.run(['fusermount3', '-u', '-z', mountpoint], check=False)
    os._exit(0)


def main():
    backing, mountpoint = sys.argv[1], sys.argv[2]
    threading.Thread(target=control, args=(mountpoint,), daemon=True).start()
    # No caching in the kernel: every look at a file reaches this process, hung or not.
    FUSE(HangFS(backing), mountpoint, foreground=True, nothreads=False, direct_io=True,
         attr_timeout=0, entry_timeout=0, negative_timeout=0)


if __name__ == '__main__':
    main()
