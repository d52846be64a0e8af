// The single launch's peer check and the framing of a list handed over.
#include "app/SingleLaunch.h"

#include <QtCore/QtEndian>

#include <sys/socket.h>

namespace amortiva {

namespace {

constexpr char kMagic[] = {'A', 'M', 'H', 'O'};
constexpr char kVersion = 2;
constexpr char kOpenUntitled = 1;
constexpr qsizetype kHeaderBytes = 4 + 1 + 1 + 4;

void appendNumber(QByteArray& out, quint32 n) {
    char bytes[4];
    qToBigEndian(n, bytes);
    out.append(bytes, 4);
}

quint32 numberAt(const QByteArray& in, qsizetype at) {
    return qFromBigEndian<quint32>(in.constData() + at);
}

} // namespace

long peerUserId(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        length != sizeof peer)
        return -1;
    return long(peer.uid);
}

QByteArray frameHandOver(const HandOverList& list) {
    QByteArray out(kMagic, 4);
    out += kVersion;
    out += list.openUntitled ? kOpenUntitled : char(0);
    appendNumber(out, quint32(list.names.size()));
    for (const QByteArray& name : list.names) {
        appendNumber(out, quint32(name.size()));
        out += name;
    }
    return out;
}

HandOverReader::State HandOverReader::feed(const QByteArray& bytes) {
    if (state_ != State::Incomplete)
        return state_;
    total_ += bytes.size();
    if (total_ > kMaxHandOverBytes)
        return state_ = State::TooLarge;
    buffer_ += bytes;
    return state_ = parse();
}

HandOverReader::State HandOverReader::parse() {
    if (expectedNames_ < 0) {
        // The magic and the version are told apart as soon as they arrive.
        const qsizetype known = qMin(buffer_.size(), qsizetype(4));
        if (buffer_.first(known) != QByteArray(kMagic, known))
            return State::Malformed;
        if (buffer_.size() > 4 && buffer_[4] != kVersion)
            return State::OtherVersion;
        if (buffer_.size() < kHeaderBytes)
            return State::Incomplete;
        if ((buffer_[5] & ~kOpenUntitled) != 0)
            return State::Malformed;
        list_.openUntitled = buffer_[5] == kOpenUntitled;
        expectedNames_ = numberAt(buffer_, 6);
        // Every name takes at least five bytes.
        if (kHeaderBytes + expectedNames_ * 5 > kMaxHandOverBytes)
            return State::TooLarge;
        offset_ = kHeaderBytes;
    }
    while (list_.names.size() < expectedNames_) {
        if (buffer_.size() - offset_ < 4)
            return State::Incomplete;
        const qint64 length = numberAt(buffer_, offset_);
        if (offset_ + 4 + length > kMaxHandOverBytes)
            return State::TooLarge;
        if (buffer_.size() - offset_ - 4 < length)
            return State::Incomplete;
        const QByteArray name = buffer_.sliced(offset_ + 4, qsizetype(length));
        if (name.isEmpty() || name.contains('\0'))
            return State::Malformed;
        list_.names.append(name);
        offset_ += 4 + qsizetype(length);
    }
    return offset_ == buffer_.size() ? State::Complete : State::Malformed;
}

} // namespace amortiva
