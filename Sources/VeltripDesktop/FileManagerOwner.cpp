/*
 * Keeps the kind of the current file manager up to date and tells listeners when it changes. A
 * change of owner on the bus only prompts a fresh read, which asks the daemon for the process and
 * passes its kind to setKind, the one place where the stored kind changes.
 */
#include "VeltripDesktop/FileManagerOwner.h"

#include "VeltripDesktop/FileManagerBus.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>

#include <chrono>

namespace veltrip {

namespace {

QDBusConnection busNamed(const QString& busConnectionName) {
    return busConnectionName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(busConnectionName);
}

} // namespace

FileManagerOwner::FileManagerOwner() = default;

std::shared_ptr<FileManagerOwner> FileManagerOwner::following(const QString& busConnectionName) {
    auto owner = std::make_shared<FileManagerOwner>();
    // The watcher is the owner's child and goes with it. The slot below takes a plain pointer, as
    // a shared one would keep the owner alive through its own child.
    auto* watcher = new QDBusServiceWatcher(FileManagerBus::service, busNamed(busConnectionName),
                                            QDBusServiceWatcher::WatchForOwnerChange, owner.get());
    QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, owner.get(),
                     [self = owner.get(), busConnectionName] { self->readOwner(busConnectionName); });
    // Read after the watcher is connected, so that an owner arriving in between is not missed.
    owner->readOwner(busConnectionName);
    return owner;
}

void FileManagerOwner::readOwner(const QString& busConnectionName) {
    // The bus daemon answers this itself, at once: no file manager is waited for.
    const auto process = FileManagerBus::ownerProcess(busNamed(busConnectionName), std::chrono::seconds(1));
    setKind(process ? fileManagerKindOfProcess(*process) : FileManagerKind::other);
}

void FileManagerOwner::follow(QObject* context, std::function<void(const FileManagerName&)> apply) {
    apply(name());
    QObject::connect(this, &FileManagerOwner::changed, context,
                     [this, apply = std::move(apply)] { apply(name()); });
}

void FileManagerOwner::setKind(FileManagerKind kind) {
    // exchange hands back the previous kind, so a file manager that is replaced by another of the
    // same kind tells nobody.
    if (kind_.exchange(kind) != kind)
        emit changed();
}

FileManagerName FileManagerOwner::nameOf(FileManagerKind kind) {
    if (kind == FileManagerKind::other)
        return {};
    return {std::string(toString(kind))};
}

} // namespace veltrip
