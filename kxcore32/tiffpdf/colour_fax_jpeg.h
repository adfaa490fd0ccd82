// The JPEG data of colour and grey fax pages, coded and decoded as a stream: the writer hands
// its bytes on while the rows go in, so the line carries them at once; the reader pulls bytes as
// its rows need them, so a page decodes while it arrives. Samples are CIELab (lab_samples.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kxcore32 {

// The spatial resolution every JPEG fax page states, in pixels per inch.
constexpr int kJpegPageDpi = 200;

class ColourJpegWriter {
public:
    // Takes the coded bytes; false stops the page (the writer then reports failure).
    using Sink = std::function<bool(std::span<const uint8_t>)>;

    explicit ColourJpegWriter(Sink sink);
    ~ColourJpegWriter();
    ColourJpegWriter(const ColourJpegWriter&) = delete;
    ColourJpegWriter& operator=(const ColourJpegWriter&) = delete;

    // A page of `width` x `height`: three samples a pixel (colour, chrominance halved both ways
    // as colour fax expects) or one (grey); quality 1..100.
    bool Start(int width, int height, bool colour, int quality);
    // The next row's samples, top to bottom.
    bool WriteRow(const uint8_t* samples);
    // The next row of a colour page as the bitmap holds it, blue-green-red, converted on the way.
    bool WriteBgrRow(const uint8_t* bgr);
    // The end of the page; the rows not written are white.
    bool Finish();
    // What stopped the writer: the library's message, or "" when the sink refused.
    const std::string& Error() const { return error_; }

    struct State;

private:
    int RowsWritten() const;

    std::unique_ptr<State> state_;
    std::string error_;
    std::vector<uint8_t> whiteRow_;
};

class ColourJpegReader {
public:
    // Fills `buffer` with up to `capacity` further bytes of the page; 0 when there are none.
    using Source = std::function<size_t(uint8_t* buffer, size_t capacity)>;

    explicit ColourJpegReader(Source source);
    ~ColourJpegReader();
    ColourJpegReader(const ColourJpegReader&) = delete;
    ColourJpegReader& operator=(const ColourJpegReader&) = delete;

    // Reads the page's header and gets the decoder ready; false when the data is no JPEG page
    // of one or three samples.
    bool Start();
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Samples() const { return samples_; }
    // Entry 0 of quantisation table 0 (0 when there is none): the sender's coarseness.
    int FirstQuantizer() const { return firstQuantizer_; }
    // The next row into `samples` (Width() x Samples() bytes): 1, 0 when the page has no more
    // rows, -1 on a decoding error.
    int ReadRow(uint8_t* samples);
    // The same for a colour page, as red-green-blue pixels.
    int ReadRgbRow(uint8_t* rgb);
    // The rows came out so far with the page's own data; those after the data ran short are
    // the decoder's fill.
    int RowsRead() const { return rowsRead_; }
    bool DataEnded() const { return dataEnded_; }
    const std::string& Error() const { return error_; }

    struct State;

private:
    friend struct State;
    int ReadPlanes(const uint8_t** l);

    std::unique_ptr<State> state_;
    Source source_;
    std::string error_;
    int width_ = 0, height_ = 0, samples_ = 0, firstQuantizer_ = 0;
    int rowsRead_ = 0;
    bool dataEnded_ = false;
    bool started_ = false;
};

}  // namespace kxcore32
