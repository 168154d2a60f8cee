#pragma once

#include <memory>

#include <QString>

// Content hashes for verification, in the project's hash method: 0 XXH32, 1 XXH64,
// 2 MurmurHash3 x86_128, any other value MD5, all with seed 0. Results are upper-case
// hexadecimal texts (8, 16, 32 and 32 digits) so that a source and a copy compare as text.

constexpr int HashMethodXXH64 = 1;

// One hash in progress; feed it in pieces of any size, then read its text. One object per
// stream, used by one thread.
class IContentHasher {
public:
    virtual ~IContentHasher() = default;
    virtual void Update(const char* Data, qsizetype Size) = 0;
    // Ends the hash: call once, after the last Update.
    virtual QString Final() = 0;
};

std::unique_ptr<IContentHasher> CreateContentHasher(int HashMethod);

// Hash of the first Count bytes of a file, or of all of it when Count is negative or reaches
// past its end. The file is streamed, never held whole. Throws std::system_error carrying the
// errno of a failed open or read. Safe on any thread.
QString HashFileContent(const QString& FileName, qint64 Count, int HashMethod);
