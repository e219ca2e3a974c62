/*
 * A worker thread walks a list of entries by index, decodes each file outside the lock and stores
 * the picture with the identity of the file it came from. LoadPicture looks up an entry by name,
 * waits until it is finished and moves the picture out, or reads the file itself when that yields
 * nothing. The list and the results are shared under Lock; More wakes the worker, Done wakes those
 * waiting for a result.
 */
#include "toolkit/picturesahead.h"

#include "toolkit/picturefile.h"
#include "toolkit/sysutils.h"

#include <algorithm>

namespace {

// Not guarded by Lock, so LoadPicture must not run while another thread makes or destroys the
// object.
TPicturesAhead* CurrentAhead = nullptr;

} // namespace

QImage LoadPicture(const QString& fileName) {
    if (CurrentAhead)
        if (std::optional<QImage> picture = CurrentAhead->Take(fileName))
            return std::move(*picture);
    return ReadPictureFile(fileName);
}

// Held by pointer in Reads, so an entry keeps its address when ReadIf grows the vector while
// ReadAll or Take still refers to it.
struct TPicturesAhead::TRead {
    QString FileName;
    std::optional<std::future<bool>> Wanted; // none: read it in any case
    bool Finished = false;
    bool Taken = false;
    QImage Picture;
    std::optional<TFileIdentity> Identity;
};

TPicturesAhead::TPicturesAhead(std::vector<QString> fileNames) {
    if (CurrentAhead)
        throw Exception("Pictures are already being read ahead");
    for (QString& fileName : fileNames) {
        Reads.push_back(std::make_unique<TRead>());
        Reads.back()->FileName = std::move(fileName);
    }
    CurrentAhead = this;
    Worker = std::jthread([this](std::stop_token stop) { ReadAll(stop); });
}

TPicturesAhead::~TPicturesAhead() {
    {
        // Under the lock the stop cannot fall between the worker's test of its condition and its
        // sleep, where the notification would be lost.
        const std::lock_guard<std::mutex> hold(Lock);
        Worker.request_stop();
    }
    More.notify_all();
    // Assigning an empty thread joins the old one while the members it uses still exist.
    Worker = std::jthread();
    CurrentAhead = nullptr;
}

void TPicturesAhead::ReadIf(QString fileName, std::future<bool> wanted) {
    {
        const std::lock_guard<std::mutex> hold(Lock);
        Reads.push_back(std::make_unique<TRead>());
        Reads.back()->FileName = std::move(fileName);
        Reads.back()->Wanted = std::move(wanted);
    }
    More.notify_all();
}

void TPicturesAhead::ReadAll(std::stop_token stop) {
    for (std::size_t next = 0;; ++next) {
        TRead* read = nullptr;
        {
            std::unique_lock<std::mutex> hold(Lock);
            // A stop does not drop queued entries: with three entries and next at 1, entries 1 and
            // 2 are still read, and the loop returns at 3.
            More.wait(hold, [&] { return next < Reads.size() || stop.stop_requested(); });
            if (next >= Reads.size())
                return;
            read = Reads[next].get();
        }
        bool wanted = true;
        if (read->Wanted) {
            try {
                wanted = read->Wanted->get();
            } catch (...) {
                wanted = false;
            }
        }
        QImage picture;
        std::optional<TFileIdentity> identity;
        if (wanted)
            try {
                picture = ReadPictureFile(read->FileName, &identity);
            } catch (...) {
                // Not lost: LoadPicture loads the file again and raises the
                // error then, where the game asks for the picture.
                picture = QImage();
                identity.reset();
            }
        // Unwanted and failed entries are marked finished too, or Take and Wait would block on
        // them forever.
        const std::lock_guard<std::mutex> hold(Lock);
        read->Picture = std::move(picture);
        read->Identity = identity;
        read->Finished = true;
        Done.notify_all();
    }
}

std::vector<QString> TPicturesAhead::Untaken() const {
    const std::lock_guard<std::mutex> hold(Lock);
    std::vector<QString> names;
    for (const std::unique_ptr<TRead>& read : Reads)
        if (!read->Taken)
            names.push_back(read->FileName);
    return names;
}

void TPicturesAhead::Wait() const {
    std::unique_lock<std::mutex> hold(Lock);
    Done.wait(hold, [this] {
        return std::all_of(Reads.begin(), Reads.end(),
                           [](const std::unique_ptr<TRead>& read) { return read->Finished; });
    });
}

std::optional<QImage> TPicturesAhead::Take(const QString& fileName) {
    std::unique_lock<std::mutex> hold(Lock);
    // A name listed twice can be taken twice, the earlier entry first.
    const auto found = std::find_if(Reads.begin(), Reads.end(), [&](const auto& read) {
        return !read->Taken && read->FileName == fileName;
    });
    if (found == Reads.end())
        return std::nullopt;
    TRead& read = **found;
    Done.wait(hold, [&] { return read.Finished; });
    read.Taken = true;
    QImage picture = std::move(read.Picture);
    read.Picture = QImage();
    if (picture.isNull())
        return std::nullopt;
    // A picture compiled into the program stays what it was.
    if (!fileName.startsWith(':') && (!read.Identity || CurrentIdentity(fileName) != read.Identity))
        return std::nullopt;
    return picture;
}
