#include "audio/sample_channel.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace tavik::audio {
namespace {

using platform::Bytes;

Bytes message(std::uint8_t a, std::uint8_t b = 0) { return Bytes{a, b}; }

// Queues `m` as one message, without waiting: true when it went in.
bool try_send(SampleSender& sender, const Bytes& m) { return sender.try_send_frames(m, m.size()) == 1u; }

TEST(SampleChannel, HoldsTheCapacityInMessagesAndRefusesMoreWithoutWaiting) {
  SampleChannel channel = make_sample_channel();
  EXPECT_EQ(channel.receiver->capacity(), AUDIO_CHANNEL_CAPACITY);
  for (std::size_t i = 0; i < AUDIO_CHANNEL_CAPACITY; ++i) {
    ASSERT_TRUE(try_send(channel.sender, message(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8))))
        << i;
  }
  EXPECT_FALSE(try_send(channel.sender, message(1)));

  std::vector<Bytes> out;
  EXPECT_TRUE(channel.receiver->drain(out));
  ASSERT_EQ(out.size(), AUDIO_CHANNEL_CAPACITY);
  for (std::size_t i = 0; i < out.size(); ++i) {
    ASSERT_EQ(out[i], message(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)));
  }
  // Room again after the read, around the ring's end.
  EXPECT_EQ(channel.sender.send(message(7)), SendStatus::Sent);
  out.clear();
  EXPECT_TRUE(channel.receiver->drain(out));
  EXPECT_EQ(out, std::vector<Bytes>{message(7)});
}

TEST(SampleChannel, EndsOnceTheSenderIsGoneAndTheQueueIsRead) {
  SampleChannel channel = make_sample_channel();
  std::vector<Bytes> out;
  ASSERT_EQ(channel.sender.send(message(1)), SendStatus::Sent);
  EXPECT_TRUE(channel.receiver->drain(out));
  EXPECT_TRUE(channel.receiver->drain(out));  // empty, but the sender is still alive
  ASSERT_EQ(channel.sender.send(message(2)), SendStatus::Sent);
  channel.sender = SampleSender(nullptr);
  // Queued messages are still delivered after the sender is gone, then the end.
  EXPECT_TRUE(channel.receiver->drain(out));
  EXPECT_EQ(out, (std::vector<Bytes>{message(1), message(2)}));
  EXPECT_FALSE(channel.receiver->drain(out));
  EXPECT_FALSE(channel.receiver->drain(out));
}

TEST(SampleChannel, RefusesMessagesOnceTheReceiverIsGone) {
  SampleChannel channel = make_sample_channel();
  channel.receiver.reset();
  EXPECT_EQ(channel.sender.try_send_frames(message(1), 2), std::nullopt);
  EXPECT_EQ(channel.sender.send(message(1)), SendStatus::Closed);  // waiting sends do not hang
}

TEST(SampleChannel, KeepsMessagesFromAnotherThreadInOrder) {
  constexpr int MESSAGES = 100000;
  SampleChannel channel = make_sample_channel(64);
  std::thread producer([sender = std::move(channel.sender)]() mutable {
    for (int i = 0; i < MESSAGES; ++i) {
      const Bytes numbered = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
                              static_cast<std::uint8_t>(i >> 16)};
      // Every other message waits for room; the rest retry without waiting.
      if (i % 2 == 0) {
        ASSERT_EQ(sender.send(numbered), SendStatus::Sent);
      } else {
        while (!try_send(sender, numbered)) std::this_thread::yield();
      }
    }
  });

  std::vector<Bytes> out;
  std::size_t seen = 0;
  while (channel.receiver->drain(out)) {
    for (; seen < out.size(); ++seen) {
      const Bytes& m = out[seen];
      ASSERT_EQ(m.size(), 3u);
      ASSERT_EQ(m[0] | (m[1] << 8) | (m[2] << 16), static_cast<int>(seen));
    }
  }
  producer.join();
  EXPECT_EQ(out.size(), static_cast<std::size_t>(MESSAGES));
}

bool readable(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return ::poll(&watched, 1, 0) == 1;
}

TEST(SampleChannel, PacksWholeFramesIntoMessagesAndDropsTheFramesBeyondTheRoom) {
  SampleChannel channel = make_sample_channel(4, 8);  // two 4-byte frames a message
  ASSERT_TRUE(try_send(channel.sender, message(9)));  // 3 messages left
  // Seven stereo frames of 2-byte samples (and a stray byte): six fit, the seventh is
  // dropped whole.
  std::vector<std::uint8_t> frames;
  for (std::uint8_t frame = 1; frame <= 7; ++frame) frames.insert(frames.end(), {frame, 0, frame, 1});
  frames.push_back(99);
  EXPECT_EQ(channel.sender.try_send_frames(frames, 4), std::optional<std::size_t>(6));
  EXPECT_EQ(channel.sender.try_send_frames(frames, 4), std::optional<std::size_t>(0));

  std::vector<Bytes> out;
  EXPECT_TRUE(channel.receiver->drain(out));
  EXPECT_EQ(out, (std::vector<Bytes>{message(9), Bytes{1, 0, 1, 1, 2, 0, 2, 1}, Bytes{3, 0, 3, 1, 4, 0, 4, 1},
                                     Bytes{5, 0, 5, 1, 6, 0, 6, 1}}));

  // A message longer than the slots' room, and a frame longer than a message, go whole.
  const Bytes header = {'R', 'I', 'F', 'F', 'W', 'A', 'V', 'E', 'f', 'm'};
  ASSERT_TRUE(try_send(channel.sender, header));
  const std::vector<std::uint8_t> wide(24, 7);  // two 12-byte frames
  EXPECT_EQ(channel.sender.try_send_frames(wide, 12), std::optional<std::size_t>(2));
  out.clear();
  EXPECT_TRUE(channel.receiver->drain(out));
  EXPECT_EQ(out, (std::vector<Bytes>{header, Bytes(12, 7), Bytes(12, 7)}));

  // The byte view of the same stream: the messages one after another.
  ASSERT_TRUE(try_send(channel.sender, header));
  EXPECT_EQ(channel.sender.try_send_frames(std::span(frames).first(12), 4), std::optional<std::size_t>(3));
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(channel.receiver->drain_bytes(bytes));
  std::vector<std::uint8_t> expected(header.begin(), header.end());
  expected.insert(expected.end(), frames.begin(), frames.begin() + 12);
  EXPECT_EQ(bytes, expected);

  channel.receiver.reset();
  EXPECT_EQ(channel.sender.try_send_frames(frames, 4), std::nullopt);
}

TEST(SampleChannel, WakesAWaitingReaderOnceEnoughIsQueuedOrTheEnd) {
  SampleChannel channel = make_sample_channel(16, 8);  // a quarter of the room: 4 messages, 32 bytes
  const int fd = channel.receiver->wake_descriptor();
  ASSERT_GE(fd, 0);
  const std::vector<std::uint8_t> samples(64, 0);
  std::vector<std::uint8_t> bytes;

  // Not waiting: queuing wakes nobody, and asking to wait is refused while enough is queued.
  EXPECT_EQ(channel.sender.try_send_frames(std::span(samples).first(12), 2), std::optional<std::size_t>(6));
  EXPECT_FALSE(readable(fd));
  EXPECT_FALSE(channel.receiver->want_wake(12));
  EXPECT_TRUE(channel.receiver->want_wake(13));  // less than asked for is queued
  channel.receiver->drain_bytes(bytes);

  // Waiting for 12 bytes: 8 keep the reader asleep, 4 more wake it once.
  EXPECT_TRUE(channel.receiver->want_wake(12));
  EXPECT_EQ(channel.sender.try_send_frames(std::span(samples).first(8), 2), std::optional<std::size_t>(4));
  EXPECT_FALSE(readable(fd));
  EXPECT_EQ(channel.sender.try_send_frames(std::span(samples).first(4), 2), std::optional<std::size_t>(2));
  EXPECT_TRUE(readable(fd));
  channel.receiver->woken();
  EXPECT_FALSE(readable(fd));
  channel.receiver->drain_bytes(bytes);

  // Whatever it asked for, a quarter of the room in messages (or in bytes) wakes it.
  EXPECT_TRUE(channel.receiver->want_wake(1000));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(try_send(channel.sender, message(1)));
  EXPECT_FALSE(readable(fd));
  ASSERT_TRUE(try_send(channel.sender, message(1)));
  EXPECT_TRUE(readable(fd));
  channel.receiver->woken();
  channel.receiver->drain_bytes(bytes);
  EXPECT_TRUE(channel.receiver->want_wake(1000));
  EXPECT_EQ(channel.sender.try_send_frames(std::span(samples).first(32), 16), std::optional<std::size_t>(2));
  EXPECT_TRUE(readable(fd));
  channel.receiver->woken();
  channel.receiver->drain_bytes(bytes);

  // The sender going away wakes the reader, which then finds the end.
  EXPECT_TRUE(channel.receiver->want_wake(1));
  channel.sender = SampleSender(nullptr);
  EXPECT_TRUE(readable(fd));
  EXPECT_FALSE(channel.receiver->want_wake(1));
  EXPECT_FALSE(channel.receiver->drain_bytes(bytes));
}

TEST(SampleChannel, AReaderWaitingOnTheSignalMissesNoBatchFromAnotherThread) {
  SampleChannel channel = make_sample_channel(64, 16);
  const int fd = channel.receiver->wake_descriptor();
  constexpr std::size_t kFrames = 200000;
  std::thread producer([sender = std::move(channel.sender)]() mutable {
    const std::vector<std::uint8_t> batch(16 * 8, 1);
    std::size_t sent = 0;
    while (sent < kFrames) {
      const std::size_t frames = std::min<std::size_t>(1 + sent % 16, kFrames - sent);
      sent += sender.try_send_frames(std::span(batch).first(frames * 8), 8).value_or(0);
    }
  });
  std::vector<std::uint8_t> bytes;
  std::size_t asked = 0;
  while (channel.receiver->drain_bytes(bytes)) {
    // Thresholds from one byte to more than the room, so every wake-up rule is crossed.
    if (!channel.receiver->want_wake(1 + (asked++ * 37) % 1500)) continue;
    pollfd watched{fd, POLLIN, 0};
    // A lost wake-up would hang here; the limit turns it into a failure.
    ASSERT_EQ(::poll(&watched, 1, 10000), 1) << "no wake-up after " << bytes.size() / 8 << " frames";
    channel.receiver->woken();
  }
  producer.join();
  EXPECT_EQ(bytes.size(), kFrames * 8);
}

}  // namespace
}  // namespace tavik::audio
