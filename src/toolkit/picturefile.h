// Reading a picture file: only a regular file, decoded whole, in the layouts a canvas draws.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

#include <sys/stat.h>

// What tells one file from another and from its own earlier contents.
struct TFileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    timespec Changed{};

    explicit TFileIdentity(const struct stat& st)
        : Device(st.st_dev), Inode(st.st_ino), Size(st.st_size), Modified(st.st_mtim),
          Changed(st.st_ctim) {}
    bool operator==(const TFileIdentity& other) const {
        return Device == other.Device && Inode == other.Inode && Size == other.Size &&
               Modified.tv_sec == other.Modified.tv_sec &&
               Modified.tv_nsec == other.Modified.tv_nsec &&
               Changed.tv_sec == other.Changed.tv_sec && Changed.tv_nsec == other.Changed.tv_nsec;
    }
};

// The identity of the file a path names now; none where it cannot be read.
std::optional<TFileIdentity> CurrentIdentity(const QString& fileName);

// Decodes a picture file (or a picture compiled into the program, ":/...").
// Opaque pictures are kept as Format_RGB32, the canvas's own layout, and
// pictures with alpha as Format_ARGB32_Premultiplied, which a canvas blends
// without conversion. Throws EFOpenError when the file cannot be opened and
// EInvalidGraphic when it cannot be decoded. Where `identity` is given, it
// receives the identity of the file read (none for a compiled-in picture).
QImage ReadPictureFile(const QString& fileName, std::optional<TFileIdentity>* identity = nullptr);

// What a picture file's header declares: its size, and whether every pixel
// is opaque (false where only its pixels could tell).
struct TPictureHeader {
    QSize Size;
    bool Opaque = false;
};

// Reads a picture file's header without decoding its pixels, with the errors
// ReadPictureFile raises before it decodes: EFOpenError when the file cannot
// be opened or is not an ordinary file, EInvalidGraphic when it declares no
// size or a larger one than the game reads of it.
TPictureHeader ReadPictureHeader(const QString& fileName);
