#include "kxcore32/tiffpdf/colour_fax_jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "kxcore32/tiffpdf/chroma_sampling.h"
#include "kxcore32/tiffpdf/lab_samples.h"

namespace kxcore32 {
namespace {

constexpr size_t kOutputChunk = 1024;
constexpr size_t kInputChunk = 4096;
constexpr int kAppMarker1 = JPEG_APP0 + 1;

// The library reports a fatal error by a jump back to the call that went wrong; nothing with a
// destructor lies between that call and the library.
struct JumpingErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
};

void ErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<JumpingErrors*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void QuietMessage(j_common_ptr) {}

jpeg_error_mgr* InstallErrors(JumpingErrors& errors) {
    jpeg_error_mgr* manager = jpeg_std_error(&errors.manager);
    manager->error_exit = ErrorExit;
    manager->output_message = QuietMessage;
    return manager;
}

// The colour fax marker: "G3FAX", 0, the version year 1994 and the resolution in pixels per inch.
constexpr uint8_t kFaxMarker[] = {'G', '3', 'F', 'A', 'X', 0, 0x07, 0xCA, 0, kJpegPageDpi};

// A colour page's rows go to and come from the library one band at a time as rows of each
// channel, chrominance at half size: the library's own colour steps copy every sample one at a
// time, and the conversion to and from the bitmap's colours writes the channels' rows directly.
constexpr int kBandRows = 16;

// One band: 16 rows of lightness, 8 of each chrominance channel.
struct Band {
    std::vector<uint8_t> samples;
    JSAMPROW l[kBandRows], a[kBandRows / 2], b[kBandRows / 2];
    JSAMPARRAY planes[3] = {l, a, b};

    void Size(int lStride, int cStride) {
        samples.assign(size_t(kBandRows) * size_t(lStride + cStride), 0);
        uint8_t* p = samples.data();
        for (int r = 0; r < kBandRows; ++r, p += lStride) l[r] = p;
        for (int r = 0; r < kBandRows / 2; ++r, p += cStride) a[r] = p;
        for (int r = 0; r < kBandRows / 2; ++r, p += cStride) b[r] = p;
    }
};

// Each channel's samples from `width` on repeat the last one up to `stride`, as the library pads
// a page's right edge.
void PadRow(uint8_t* row, int width, int stride) {
    if (stride > width) std::memset(row + width, row[width - 1], size_t(stride - width));
}

}  // namespace

struct ColourJpegWriter::State {
    jpeg_compress_struct info{};
    JumpingErrors errors;
    jpeg_destination_mgr destination{};
    uint8_t buffer[kOutputChunk];
    ColourJpegWriter::Sink sink;
    bool refused = false;
    bool created = false;
    bool started = false;

    // A colour page: the band being filled, and the chrominance of the last two full rows.
    bool colour = false;
    Band band;
    int lStride = 0, cStride = 0;
    std::vector<uint8_t> fullA[2], fullB[2];
    int bandRow = 0, rowsIn = 0;

    void StartBands() {
        const int lBlocks = int(info.comp_info[0].width_in_blocks), cBlocks = int(info.comp_info[1].width_in_blocks);
        cStride = cBlocks * DCTSIZE;
        lStride = std::max(lBlocks * DCTSIZE, 2 * cStride);
        band.Size(lStride, cStride);
        for (int i = 0; i < 2; ++i) {
            fullA[i].assign(size_t(lStride), 0);
            fullB[i].assign(size_t(lStride), 0);
        }
    }
    uint8_t* L() { return band.l[bandRow]; }
    uint8_t* A() { return fullA[bandRow & 1].data(); }
    uint8_t* B() { return fullB[bandRow & 1].data(); }
    // After a row's samples went into L(), A() and B(). May jump out with the library's error.
    void EndRow() {
        const int width = int(info.image_width);
        PadRow(L(), width, lStride);
        PadRow(A(), width, 2 * cStride);
        PadRow(B(), width, 2 * cStride);
        if (bandRow & 1) HalveChrominance();
        ++bandRow;
        if (++rowsIn == int(info.image_height)) PadBand();
        if (bandRow == kBandRows) {
            jpeg_write_raw_data(&info, band.planes, kBandRows);
            bandRow = 0;
        }
    }
    void HalveChrominance() {
        HalveRows(fullA[0].data(), fullA[1].data(), band.a[bandRow / 2], cStride);
        HalveRows(fullB[0].data(), fullB[1].data(), band.b[bandRow / 2], cStride);
    }
    // Below the page's last row the band repeats it, as the library pads the bottom edge: a row
    // pair is completed first, then each channel's last row repeats.
    void PadBand() {
        if (bandRow & 1) {
            std::memcpy(L(), band.l[bandRow - 1], size_t(lStride));
            std::memcpy(A(), fullA[0].data(), size_t(lStride));
            std::memcpy(B(), fullB[0].data(), size_t(lStride));
            HalveChrominance();
            ++bandRow;
        }
        for (int r = bandRow; r < kBandRows; ++r) std::memcpy(band.l[r], band.l[bandRow - 1], size_t(lStride));
        for (int r = bandRow / 2; r < kBandRows / 2; ++r) {
            std::memcpy(band.a[r], band.a[bandRow / 2 - 1], size_t(cStride));
            std::memcpy(band.b[r], band.b[bandRow / 2 - 1], size_t(cStride));
        }
        bandRow = kBandRows;
    }

    void Hand(size_t bytes) {
        if (refused || bytes == 0) return;
        if (!sink(std::span<const uint8_t>(buffer, bytes))) refused = true;
    }
    static State& Of(j_compress_ptr info) { return *reinterpret_cast<State*>(info->client_data); }
    static void Init(j_compress_ptr info) {
        info->dest->next_output_byte = Of(info).buffer;
        info->dest->free_in_buffer = kOutputChunk;
    }
    static boolean Empty(j_compress_ptr info) {
        State& s = Of(info);
        s.Hand(kOutputChunk);
        Init(info);
        return TRUE;
    }
    static void Term(j_compress_ptr info) { Of(info).Hand(kOutputChunk - info->dest->free_in_buffer); }
};

ColourJpegWriter::ColourJpegWriter(Sink sink) : state_(std::make_unique<State>()) {
    state_->sink = std::move(sink);
}

ColourJpegWriter::~ColourJpegWriter() {
    if (state_->created) jpeg_destroy_compress(&state_->info);
}

bool ColourJpegWriter::Start(int width, int height, bool colour, int quality) {
    State& s = *state_;
    jpeg_compress_struct& info = s.info;
    if (s.created || width <= 0 || height <= 0 || height > 65535) {
        error_ = "page size out of range";
        return false;
    }
    info.err = InstallErrors(s.errors);
    if (setjmp(s.errors.jump)) {
        error_ = s.errors.message;
        return false;
    }
    jpeg_create_compress(&info);
    s.created = true;
    info.client_data = &s;
    s.destination.init_destination = State::Init;
    s.destination.empty_output_buffer = State::Empty;
    s.destination.term_destination = State::Term;
    info.dest = &s.destination;
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = colour ? 3 : 1;
    info.in_color_space = colour ? JCS_UNKNOWN : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    // The samples are Lab already: the library neither converts nor writes a JFIF or Adobe
    // marker, whose colour spaces would mislead a decoder.
    jpeg_set_colorspace(&info, colour ? JCS_UNKNOWN : JCS_GRAYSCALE);
    info.write_JFIF_header = FALSE;
    info.write_Adobe_marker = FALSE;
    if (colour) {
        info.comp_info[0].h_samp_factor = 2;
        info.comp_info[0].v_samp_factor = 2;
        for (int c = 1; c < 3; ++c) {
            info.comp_info[c].component_id = c + 1;
            info.comp_info[c].quant_tbl_no = 1;
            info.comp_info[c].dc_tbl_no = 1;
            info.comp_info[c].ac_tbl_no = 1;
        }
        info.comp_info[0].component_id = 1;
    }
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    info.density_unit = 1;
    info.X_density = info.Y_density = kJpegPageDpi;
    s.colour = colour;
    info.raw_data_in = colour ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    jpeg_write_marker(&info, kAppMarker1, kFaxMarker, sizeof kFaxMarker);
    if (colour) s.StartBands();
    s.started = true;
    whiteRow_.assign(size_t(width) * (colour ? 3 : 1), 255);
    if (colour) {
        uint8_t white[3];
        RgbToLab(255, 255, 255, white);
        for (size_t i = 0; i < whiteRow_.size(); i += 3) std::memcpy(&whiteRow_[i], white, 3);
    }
    return !s.refused;
}

bool ColourJpegWriter::WriteRow(const uint8_t* samples) {
    State& s = *state_;
    if (!s.started || s.refused || RowsWritten() >= int(s.info.image_height)) return false;
    if (setjmp(s.errors.jump)) {
        error_ = s.errors.message;
        s.started = false;
        return false;
    }
    if (s.colour) {
        uint8_t *l = s.L(), *a = s.A(), *b = s.B();
        const int width = int(s.info.image_width);
        for (int x = 0; x < width; ++x) {
            l[x] = samples[3 * x];
            a[x] = samples[3 * x + 1];
            b[x] = samples[3 * x + 2];
        }
        s.EndRow();
    } else {
        JSAMPROW row = const_cast<JSAMPROW>(samples);
        jpeg_write_scanlines(&s.info, &row, 1);
    }
    return !s.refused;
}

bool ColourJpegWriter::WriteBgrRow(const uint8_t* bgr) {
    State& s = *state_;
    if (!s.started || s.refused || !s.colour || s.rowsIn >= int(s.info.image_height)) return false;
    if (setjmp(s.errors.jump)) {
        error_ = s.errors.message;
        s.started = false;
        return false;
    }
    BgrRowToLabPlanes(bgr, s.L(), s.A(), s.B(), int(s.info.image_width));
    s.EndRow();
    return !s.refused;
}

int ColourJpegWriter::RowsWritten() const {
    const State& s = *state_;
    return s.colour ? s.rowsIn : int(s.info.next_scanline);
}

bool ColourJpegWriter::Finish() {
    State& s = *state_;
    if (!s.started || s.refused) return false;
    while (RowsWritten() < int(s.info.image_height)) {
        if (!WriteRow(whiteRow_.data())) return false;
    }
    if (setjmp(s.errors.jump)) {
        error_ = s.errors.message;
        s.started = false;
        return false;
    }
    jpeg_finish_compress(&s.info);
    s.started = false;
    return !s.refused;
}

struct ColourJpegReader::State {
    jpeg_decompress_struct info{};
    JumpingErrors errors;
    jpeg_source_mgr source{};
    uint8_t buffer[kInputChunk];
    ColourJpegReader* reader = nullptr;
    bool created = false;

    // A colour page: the band its rows come from, and the next one, decoded once a row needs its
    // first chrominance row; the chrominance of the row going out at full size.
    bool colour = false;
    Band bands[2];
    int current = 0;
    int row = 0;
    int chromaWidth = 0, chromaHeight = 0;
    std::vector<uint8_t> fullA, fullB;

    void StartBands() {
        const jpeg_component_info* c = info.comp_info;
        const int lStride = int(c[0].width_in_blocks) * DCTSIZE, cStride = int(c[1].width_in_blocks) * DCTSIZE;
        for (Band& band : bands) band.Size(lStride, cStride);
        chromaWidth = int(c[1].downsampled_width);
        chromaHeight = int(c[1].downsampled_height);
        fullA.assign(info.output_width, 0);
        fullB.assign(info.output_width, 0);
    }
    // May jump out with the library's error.
    bool Decode(Band& band) { return jpeg_read_raw_data(&info, band.planes, kBandRows) == kBandRows; }
    // The next row's lightness, and its chrominance in fullA and fullB, as the library's own
    // upsampling gives them. False on a decoding error.
    bool NextRow(const uint8_t** l) {
        const int j = row % kBandRows, c = j / 2;
        if (j == 0) {
            if (row == 0) {
                if (!Decode(bands[0])) return false;
            } else {
                current ^= 1;  // decoded for the last row of the band before
            }
        }
        Band& here = bands[current];
        Band& other = bands[current ^ 1];
        const int chromaRow = row / 2;
        const uint8_t *farA, *farB;
        if ((j & 1) == 0) {
            // The upper row of a pair looks up: to the band before at a band's top, to itself at
            // the page's.
            const bool top = row == 0;
            farA = c > 0 ? here.a[c - 1] : top ? here.a[0] : other.a[kBandRows / 2 - 1];
            farB = c > 0 ? here.b[c - 1] : top ? here.b[0] : other.b[kBandRows / 2 - 1];
        } else if (chromaRow == chromaHeight - 1) {
            farA = here.a[c];
            farB = here.b[c];
        } else if (c < kBandRows / 2 - 1) {
            farA = here.a[c + 1];
            farB = here.b[c + 1];
        } else {
            if (!Decode(other)) return false;
            farA = other.a[0];
            farB = other.b[0];
        }
        const int width = int(info.output_width);
        DoubleRow(here.a[c], farA, fullA.data(), chromaWidth, width);
        DoubleRow(here.b[c], farB, fullB.data(), chromaWidth, width);
        *l = here.l[j];
        ++row;
        return true;
    }

    static State& Of(j_decompress_ptr info) { return *reinterpret_cast<State*>(info->client_data); }
    static void Init(j_decompress_ptr) {}
    static boolean Fill(j_decompress_ptr info) {
        State& s = Of(info);
        ColourJpegReader& r = *s.reader;
        size_t got = r.dataEnded_ ? 0 : r.source_(s.buffer, kInputChunk);
        if (got == 0) {
            // The page's data ended early: the library finishes the image with what it has.
            r.dataEnded_ = true;
            s.buffer[0] = 0xFF;
            s.buffer[1] = JPEG_EOI;
            got = 2;
        }
        info->src->next_input_byte = s.buffer;
        info->src->bytes_in_buffer = got;
        return TRUE;
    }
    static void Skip(j_decompress_ptr info, long count) {
        while (count > 0) {
            const long here = long(info->src->bytes_in_buffer);
            if (count <= here) {
                info->src->next_input_byte += count;
                info->src->bytes_in_buffer -= size_t(count);
                return;
            }
            count -= here;
            info->src->bytes_in_buffer = 0;
            Fill(info);
        }
    }
    static void Term(j_decompress_ptr) {}
};

ColourJpegReader::ColourJpegReader(Source source) : state_(std::make_unique<State>()), source_(std::move(source)) {
    state_->reader = this;
}

ColourJpegReader::~ColourJpegReader() {
    if (state_->created) jpeg_destroy_decompress(&state_->info);
}

bool ColourJpegReader::Start() {
    State& s = *state_;
    jpeg_decompress_struct& info = s.info;
    if (s.created) return false;
    info.err = InstallErrors(s.errors);
    if (setjmp(s.errors.jump)) {
        error_ = s.errors.message;
        return false;
    }
    jpeg_create_decompress(&info);
    s.created = true;
    info.client_data = &s;
    s.source.init_source = State::Init;
    s.source.fill_input_buffer = State::Fill;
    s.source.skip_input_data = State::Skip;
    s.source.resync_to_restart = jpeg_resync_to_restart;
    s.source.term_source = State::Term;
    info.src = &s.source;
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        error_ = "no JPEG header";
        return false;
    }
    if (info.num_components != 1 && info.num_components != 3) {
        error_ = "a JPEG page of " + std::to_string(info.num_components) + " samples";
        return false;
    }
    // The samples are Lab (or L alone) whatever markers the sender added: no conversion.
    info.jpeg_color_space = info.num_components == 3 ? JCS_UNKNOWN : JCS_GRAYSCALE;
    info.out_color_space = info.jpeg_color_space;
    if (info.quant_tbl_ptrs[0]) firstQuantizer_ = info.quant_tbl_ptrs[0]->quantval[0];
    // Colour fax pages halve the chrominance both ways; other samplings go the library's own way.
    const jpeg_component_info* c = info.comp_info;
    s.colour = info.num_components == 3 && c[0].h_samp_factor == 2 && c[0].v_samp_factor == 2 &&
               c[1].h_samp_factor == 1 && c[1].v_samp_factor == 1 && c[2].h_samp_factor == 1 &&
               c[2].v_samp_factor == 1;
    info.raw_data_out = s.colour ? TRUE : FALSE;
    jpeg_start_decompress(&info);
    if (s.colour) s.StartBands();
    width_ = int(info.output_width);
    height_ = int(info.output_height);
    samples_ = info.output_components;
    started_ = true;
    return true;
}

int ColourJpegReader::ReadRow(uint8_t* samples) {
    State& s = *state_;
    if (!started_) return -1;
    if (s.colour) {
        const uint8_t* l = nullptr;
        const int got = ReadPlanes(&l);
        if (got != 1) return got;
        const uint8_t *a = s.fullA.data(), *b = s.fullB.data();
        for (int x = 0; x < width_; ++x) {
            samples[3 * x] = l[x];
            samples[3 * x + 1] = a[x];
            samples[3 * x + 2] = b[x];
        }
        return 1;
    }
    if (s.info.output_scanline >= s.info.output_height) return 0;
    if (setjmp(s.errors.jump)) {
        error_ = s.errors.message;
        started_ = false;
        return -1;
    }
    JSAMPROW row = samples;
    if (jpeg_read_scanlines(&s.info, &row, 1) != 1) return -1;
    if (!dataEnded_) ++rowsRead_;
    return 1;
}

int ColourJpegReader::ReadRgbRow(uint8_t* rgb) {
    State& s = *state_;
    if (!started_ || samples_ != 3) return -1;
    if (!s.colour) {
        std::vector<uint8_t>& lab = s.fullA;
        lab.resize(size_t(width_) * 3);
        const int got = ReadRow(lab.data());
        if (got == 1) LabRowToRgb(lab.data(), rgb, width_);
        return got;
    }
    const uint8_t* l = nullptr;
    const int got = ReadPlanes(&l);
    if (got == 1) LabPlanesToRgb(l, s.fullA.data(), s.fullB.data(), rgb, width_);
    return got;
}

int ColourJpegReader::ReadPlanes(const uint8_t** l) {
    State& s = *state_;
    if (s.row >= height_) return 0;
    if (setjmp(s.errors.jump)) {
        error_ = s.errors.message;
        started_ = false;
        return -1;
    }
    if (!s.NextRow(l)) {
        error_ = "the page's data could not be decoded";
        started_ = false;
        return -1;
    }
    if (!dataEnded_) ++rowsRead_;
    return 1;
}

}  // namespace kxcore32
