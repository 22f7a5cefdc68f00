// Lyrics in an MP3's tags as LRC: a SYLT frame's stamps in milliseconds or
// in MPEG frames of the file (1152 samples at 44.1 kHz: 26.12 ms each).
#include "media/audio_tags.h"

#include <gtest/gtest.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/synchronizedlyricsframe.h>

#include "scratch_dir.h"
#include "sound_files.h"

namespace {

using Sylt = TagLib::ID3v2::SynchronizedLyricsFrame;

void add_sylt(const char* path, Sylt::TimestampFormat format, unsigned time) {
    TagLib::MPEG::File file(path);
    auto* sylt = new Sylt(TagLib::String::UTF8);
    sylt->setTimestampFormat(format);
    Sylt::SynchedTextList lines;
    lines.append({time, "line"});
    sylt->setSynchedText(lines);
    file.ID3v2Tag(true)->addFrame(sylt);
    ASSERT_TRUE(file.save());
}

TEST(AudioTags, SyltStampsBecomeLrcStamps) {
    ScratchDir dir;
    const SoundFileSpec mp3{SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 44100, 1000};
    ASSERT_TRUE(write_sound_file("ms.mp3", mp3));
    ASSERT_TRUE(write_sound_file("frames.mp3", mp3));
    add_sylt("ms.mp3", Sylt::AbsoluteMilliseconds, 61230);
    add_sylt("frames.mp3", Sylt::AbsoluteMpegFrames, 100);
    EXPECT_EQ(read_audio_tags("ms.mp3").timed_lyrics, "[01:01.23]line\n");
    EXPECT_EQ(read_audio_tags("frames.mp3").timed_lyrics, "[00:02.61]line\n");
}

}  // namespace
