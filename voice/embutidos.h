#pragma once
// The tile's built-in sounds, kept inside the program: the click "DOM5", the spoken values
// "P0".."P6" and the joining word "PE". Each is a complete WAV image.
// Thread rule: any thread; the data is read-only.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The WAV image of the built-in sound called nome, whatever the case of its letters ("dom5",
// "P3", "pe"); an empty array when there is no sound of that name.
QByteArray embutido(const QString& nome);

// The nine names, in capitals: "DOM5", "P0".."P6", "PE".
const QStringList& nomesembutidos();
