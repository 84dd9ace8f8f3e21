// A download handler that writes the response body straight to a file, piece
// by piece (the launcher fetches its version and data files with it). The file
// is created (truncated) when the first piece or the end of the transfer
// arrives, so an empty body still gives an empty file; with `append` the body
// is added to what the file holds (a resumed range). A write failure refuses
// the piece, which ends the transfer with an error naming the file, and so
// does a body longer than `maxBytes` (the file keeps at most that). Owned by
// the request (shared_ptr); main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/net/download_handler.h"

namespace rovane::engine {

class DownloadHandlerFile : public DownloadHandler {
  public:
    explicit DownloadHandlerFile(std::string path, bool append = false);
    ~DownloadHandlerFile() override;

    bool ReceiveData(const uint8_t* data, int dataLength) override;
    void ReceiveContentLength(int64_t contentLength) override;
    void CompleteContent() override;
    float GetProgress() override;
    std::string GetErrorMessage() override { return _error; }

    // The most bytes the body may have; 0: no limit.
    int64_t maxBytes = 0;

    const std::string& path() const { return _path; }
    int64_t receivedBytes() const { return _received; }
    bool isComplete() const { return _complete; }

  private:
    bool Open();
    void Close();

    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::string _path;
    bool _append;
    std::unique_ptr<std::FILE, FileCloser> _file;
    bool _opened = false;
    bool _complete = false;
    int64_t _received = 0;
    int64_t _contentLength = -1;
    std::string _error;
};

}  // namespace rovane::engine
