#include "kxcore32/tiffpdf/colour_fax_jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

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
    jpeg_start_compress(&info, TRUE);
    jpeg_write_marker(&info, kAppMarker1, kFaxMarker, sizeof kFaxMarker);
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
    if (!s.started || s.refused || int(s.info.next_scanline) >= int(s.info.image_height)) return false;
    if (setjmp(s.errors.jump)) {
        error_ = s.errors.message;
        s.started = false;
        return false;
    }
    JSAMPROW row = const_cast<JSAMPROW>(samples);
    jpeg_write_scanlines(&s.info, &row, 1);
    return !s.refused;
}

bool ColourJpegWriter::Finish() {
    State& s = *state_;
    if (!s.started || s.refused) return false;
    while (int(s.info.next_scanline) < int(s.info.image_height)) {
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
    jpeg_start_decompress(&info);
    width_ = int(info.output_width);
    height_ = int(info.output_height);
    samples_ = info.output_components;
    started_ = true;
    return true;
}

int ColourJpegReader::ReadRow(uint8_t* samples) {
    State& s = *state_;
    if (!started_) return -1;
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

}  // namespace kxcore32
