/*
 * Makes a video of a scripted run. It checks the file's extension, then opens the output file, the
 * encoder, the picture scaler and the machine, with an optional inspector panel, record folder or
 * card trace. The card's sound is routed through a SoundTrack into the encoder. Each retrace of
 * the scripted run becomes one picture, and when the program ends, end-screen pictures follow
 * while the sound fades. The sound is finished to the pictures' exact length before the encoder,
 * and the output is committed only after both; a stop signal or runtime error returns before the
 * commit.
 */
#include "host/video/VideoRun.h"

#include <unistd.h>

#include <optional>
#include <ostream>
#include <stdexcept>

#include "host/output/CardTrace.h"
#include "host/output/OutputFile.h"
#include "host/process/EchoedText.h"
#include "host/process/ExitCodes.h"
#include "host/process/StopSignals.h"
#include "host/process/Stdout.h"
#include "host/record/RecordedRun.h"
#include "host/run/RunEnd.h"
#include "host/run/ScriptedRun.h"
#include "host/video/PanelPicture.h"
#include "host/video/PictureScaler.h"
#include "host/video/VideoProgress.h"
#include "host/video/SoundTrack.h"
#include "host/video/VideoEncoder.h"
#include "host/video/VideoFormat.h"
#include "machine/Pc.h"
#include "machine/Vga.h"
#include "machine/VirtualTimeHost.h"
#include "platform/Utf8Names.h"

namespace virdanix::host::video {
namespace {

using machine::Vga;

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 960;

// The card's output to the recorded WAV file and to the video alike.
class BothSinks : public machine::SampleSink {
 public:
  BothSinks(machine::SampleSink& first, machine::SampleSink& second) : first_(first), second_(second) {}
  void PutSamples(const machine::StereoSample* samples, size_t count) override {
    first_.PutSamples(samples, count);
    second_.PutSamples(samples, count);
  }

 private:
  machine::SampleSink& first_;
  machine::SampleSink& second_;
};

// The sample at which the picture of retrace `frame` ends, counted from the first picture's start.
uint64_t SoundSamplesBefore(uint64_t frame) {
  // Both ends are rounded from the dot clock separately, so lengths summed over pictures do not
  // drift; SoundSamplesBefore(0) is 0.
  return SoundSamplesAtDots(Vga::RetraceStartDots(frame + 1)) - SoundSamplesAtDots(Vga::RetraceStartDots(1));
}

}  // namespace

int RunVideo(const run::ShowOptions& options, const std::filesystem::path& dataDir, std::ostream& out,
             std::ostream& err) {
  // options.video must be set, since it is dereferenced without a check.
  const std::filesystem::path& file = *options.video;
  VideoFormat format;
  try {
    format = ChooseVideoFormat(file, options.videoLossless);
  } catch (const VideoFormatError& e) {
    err << "virdanix: " << process::EscapedText(e.what()) << "\n";
    // A bad name returns the usage exit code before any file is opened.
    return process::kExitUsage;
  }
  const int width = options.videoSize ? options.videoSize->width : kDefaultWidth;
  const int height = options.videoSize ? options.videoSize->height : kDefaultHeight;

  uint64_t frames = 0;  // pictures in the video so far
  // Drawn only when stderr is a terminal.
  VideoProgress progress(
      err, isatty(STDERR_FILENO) != 0,
      ExpectedPictures(options.keys.events, run::LastFrameOfRun(options.keys, options.until), kEndScreenFrames));
  try {
    output::OutputFile output(file);
    // With the inspector, the panel's width is added to the picture's.
    const int panelWidth = options.inspector ? PanelPicture::WidthFor(width, height) : 0;
    VideoEncoder encoder(output.Descriptor(), file, format, width + panelWidth, height);
    // Scales into whichever pixel format the chosen picture encoder uses.
    PictureScaler scaler(width, height, encoder.PixelFormat());
    machine::VirtualTimeHost host;
    machine::Pc pc(host, dataDir);
    host.Attach(pc);
    std::optional<PanelPicture> panel;
    if (options.inspector) panel.emplace(pc, width, panelWidth, height, encoder.PixelFormat());
    std::optional<record::RecordFolder> folder;
    std::optional<output::CardTrace> cardTrace;
    // A record folder takes precedence; the card trace is made only without one.
    if (options.recordDir) {
      folder.emplace(options, pc);
    } else if (options.cardTrace) {
      cardTrace.emplace(pc, *options.cardTrace);
    }
    // The pictures start at the first retrace; the sound before it is left out.
    SoundTrack sound(pc.gus(), SoundSamplesAtDots(Vga::RetraceStartDots(1)),
                     [&](const float* samples, size_t count) { encoder.AddSound(samples, count); });
    std::optional<BothSinks> both;
    if (folder) both.emplace(folder->Sound(), sound);
    // With a record folder, the card's samples go to both its WAV and the video; otherwise they go
    // only to the video.
    pc.timeline().SetSink(both ? static_cast<machine::SampleSink*>(&*both) : &sound);

    const auto addPicture = [&](uint64_t retrace) {
      // Checked once per picture, so a stop signal ends the run at a picture's boundary and skips
      // the commit.
      if (process::StopSignals::Requested()) throw run::StoppedBySignal{process::StopSignals::Signal()};
      scaler.Scale(pc.vga(), retrace, encoder.Picture());
      if (panel) panel->Draw(retrace, encoder.Picture());
      encoder.AddPicture();
      // frames ends as the last retrace drawn, which the end screen and the sound's length count
      // from.
      frames = retrace;
      progress.Update(frames);
    };
    const run::ScriptedRunResult result =
        run::RunScripted(pc, host, options.keys.events, run::LastFrameOfRun(options.keys, options.until), [&](uint32_t retrace) {
      if (folder) folder->Record(retrace);
      addPicture(retrace);
    }, [&, folderWatch = folder ? folder->Watch() : shell::ProgramWatch{},
        panelWatch = panel ? panel->Watch() : shell::ProgramWatch{}](const shell::Program* program) {
      if (folderWatch) folderWatch(program);
      if (panelWatch) panelWatch(program);
    });

    // The record folder is finished now, so its WAV takes nothing from the end screen.
    pc.timeline().SetSink(&sound);
    if (folder) folder->Finish();
    if (cardTrace) cardTrace->Finish();
    // After the program, the end screen stays up as a monitor would show it, while the card's tail fades.
    const uint64_t last = result.ended ? frames + kEndScreenFrames : frames;
    // The fade starts where the program's last picture ends and lasts through the end-screen
    // pictures.
    if (result.ended) sound.FadeOut(SoundSamplesBefore(frames), SoundSamplesBefore(last) - SoundSamplesBefore(frames));
    for (uint64_t retrace = frames + 1; retrace <= last; ++retrace) {
      // Advancing the timeline to each retrace lets the card render its tail into the sound.
      pc.timeline().AdvanceTo(machine::TicksFromDots(Vga::RetraceStartDots(retrace)));
      addPicture(retrace);
    }
    // A program that --until stopped has left its handlers in the vector table: its machine runs no
    // further, and its last picture ends in silence.
    if (result.ended) pc.timeline().AdvanceTo(machine::TicksFromDots(Vga::RetraceStartDots(last + 1)));
    // Detached so that nothing reaches the track after Finish.
    pc.timeline().SetSink(nullptr);
    // Drains the resampler, then pads with silence up to the end of the last picture.
    sound.Finish(SoundSamplesBefore(last));
    // Runs after the sound, so its last samples reach the encoder before the remainder is encoded.
    encoder.Finish();
    // The file is committed only once it is complete.
    output.Commit();
    progress.Done();

    if (const auto note = run::EarlyEscapeNote(options.keys, result)) err << "virdanix: " << *note << "\n";
    return record::EndOfRun(result, options, pc.vga(), out, err);
  } catch (const run::StoppedBySignal& stop) {
    progress.Done();
    err << "virdanix: stopped by " << process::StopSignals::Name(stop.signal) << " at frame " << frames << ": "
        << process::EscapedText(platform::Utf8Text(file)) << " was not made (its unfinished " << process::EscapedText(platform::Utf8Text(file))
        << ".part is removed)" << (options.recordDir ? "; " + record::WhatTheFolderKeeps(*options.recordDir) : std::string())
        << "\n";
    return process::ExitForSignal(stop.signal);
  } catch (const std::runtime_error& e) {
    progress.Done();
    err << "virdanix: " << process::EscapedText(e.what()) << "; " << process::EscapedText(platform::Utf8Text(file)) << " was not made"
        << (options.recordDir ? "; " + record::WhatTheFolderKeeps(*options.recordDir) : std::string()) << "\n";
    return process::kExitFailed;
  }
}

}  // namespace virdanix::host::video
