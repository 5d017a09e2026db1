#include "audio/sample_channel.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace tavik::audio {
namespace {

using platform::Bytes;

Bytes message(std::uint8_t a, std::uint8_t b = 0) { return Bytes{a, b}; }

TEST(SampleChannel, HoldsTheCapacityInMessagesAndRefusesMoreWithoutWaiting) {
  SampleChannel channel = make_sample_channel();
  EXPECT_EQ(channel.receiver->capacity(), AUDIO_CHANNEL_CAPACITY);
  for (std::size_t i = 0; i < AUDIO_CHANNEL_CAPACITY; ++i) {
    ASSERT_EQ(channel.sender.try_send(message(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8))),
              SendStatus::Sent)
        << i;
  }
  EXPECT_FALSE(channel.sender.has_room(1));
  EXPECT_EQ(channel.sender.try_send(message(1)), SendStatus::Full);

  std::vector<Bytes> out;
  EXPECT_TRUE(channel.receiver->drain(out));
  ASSERT_EQ(out.size(), AUDIO_CHANNEL_CAPACITY);
  for (std::size_t i = 0; i < out.size(); ++i) {
    ASSERT_EQ(out[i], message(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)));
  }
  // Room again after the read, around the ring's end.
  EXPECT_EQ(channel.sender.try_send(message(7)), SendStatus::Sent);
  out.clear();
  EXPECT_TRUE(channel.receiver->drain(out));
  EXPECT_EQ(out, std::vector<Bytes>{message(7)});
}

TEST(SampleChannel, SendsAGroupWholeOrNotAtAll) {
  SampleChannel channel = make_sample_channel(8);
  for (int i = 0; i < 7; ++i) ASSERT_EQ(channel.sender.try_send(message(1)), SendStatus::Sent);
  std::vector<Bytes> pair = {message(2), message(3)};
  EXPECT_EQ(channel.sender.try_send_all(pair), SendStatus::Full);
  EXPECT_EQ(channel.sender.try_send(message(4)), SendStatus::Sent);  // the last slot stayed free

  std::vector<Bytes> out;
  channel.receiver->drain(out);
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(out.back(), message(4));
  EXPECT_EQ(channel.sender.try_send_all(pair), SendStatus::Sent);
  out.clear();
  channel.receiver->drain(out);
  EXPECT_EQ(out, (std::vector<Bytes>{message(2), message(3)}));
}

TEST(SampleChannel, EndsOnceEverySenderIsGoneAndTheQueueIsRead) {
  SampleChannel channel = make_sample_channel();
  std::vector<Bytes> out;
  {
    SampleSender second = channel.sender;  // another producer
    ASSERT_EQ(second.try_send(message(1)), SendStatus::Sent);
    channel.sender = SampleSender(nullptr);
    EXPECT_TRUE(channel.receiver->drain(out));  // one sender is still alive
    ASSERT_EQ(second.try_send(message(2)), SendStatus::Sent);
  }
  // Queued messages are still delivered after the senders are gone, then the end.
  EXPECT_TRUE(channel.receiver->drain(out));
  EXPECT_EQ(out, (std::vector<Bytes>{message(1), message(2)}));
  EXPECT_FALSE(channel.receiver->drain(out));
  EXPECT_FALSE(channel.receiver->drain(out));
}

TEST(SampleChannel, RefusesMessagesOnceTheReceiverIsGone) {
  SampleChannel channel = make_sample_channel();
  channel.receiver.reset();
  EXPECT_EQ(channel.sender.try_send(message(1)), SendStatus::Closed);
  EXPECT_EQ(channel.sender.send(message(1)), SendStatus::Closed);  // waiting sends do not hang
}

TEST(SampleChannel, KeepsEachProducersGroupsTogetherAndInOrder) {
  constexpr int PRODUCERS = 4;
  constexpr int GROUPS = 20000;
  SampleChannel channel = make_sample_channel(64);
  std::atomic<int> running{PRODUCERS};
  std::vector<std::thread> producers;
  for (int p = 0; p < PRODUCERS; ++p) {
    producers.emplace_back([sender = channel.sender, p, &running]() mutable {
      for (int g = 0; g < GROUPS; ++g) {
        // Each group: two messages tagged with the producer and the group number.
        for (;;) {
          std::vector<Bytes> group = {Bytes{static_cast<std::uint8_t>(p), 0, static_cast<std::uint8_t>(g),
                                            static_cast<std::uint8_t>(g >> 8), static_cast<std::uint8_t>(g >> 16)},
                                      Bytes{static_cast<std::uint8_t>(p), 1, static_cast<std::uint8_t>(g),
                                            static_cast<std::uint8_t>(g >> 8), static_cast<std::uint8_t>(g >> 16)}};
          if (sender.try_send_all(group) == SendStatus::Sent) break;
          std::this_thread::yield();
        }
      }
      --running;
    });
  }
  channel.sender = SampleSender(nullptr);

  std::vector<int> next_group(PRODUCERS, 0);
  std::vector<Bytes> out;
  std::size_t seen = 0;
  while (channel.receiver->drain(out)) {
    for (; seen < out.size(); ++seen) {
      const Bytes& m = out[seen];
      const int producer = m[0];
      const int group = m[2] | (m[3] << 8) | (m[4] << 16);
      if (m[1] == 0) {
        ASSERT_EQ(group, next_group[producer]) << "producer " << producer;
      } else {
        // The second half always comes straight after the first half of its group.
        ASSERT_GT(seen, 0u);
        ASSERT_EQ(out[seen - 1][0], m[0]);
        ASSERT_EQ(out[seen - 1][1], 0);
        ASSERT_EQ(group, next_group[producer]);
        ++next_group[producer];
      }
    }
  }
  for (auto& producer : producers) producer.join();
  EXPECT_EQ(running.load(), 0);
  for (int p = 0; p < PRODUCERS; ++p) EXPECT_EQ(next_group[p], GROUPS);
}

bool readable(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return ::poll(&watched, 1, 0) == 1;
}

TEST(SampleChannel, PacksWholeFramesIntoMessagesAndDropsTheFramesBeyondTheRoom) {
  SampleChannel channel = make_sample_channel(4, 8);  // two 4-byte frames a message
  ASSERT_EQ(channel.sender.try_send(message(9)), SendStatus::Sent);  // 3 messages left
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
  ASSERT_EQ(channel.sender.try_send(header), SendStatus::Sent);
  const std::vector<std::uint8_t> wide(24, 7);  // two 12-byte frames
  EXPECT_EQ(channel.sender.try_send_frames(wide, 12), std::optional<std::size_t>(2));
  out.clear();
  EXPECT_TRUE(channel.receiver->drain(out));
  EXPECT_EQ(out, (std::vector<Bytes>{header, Bytes(12, 7), Bytes(12, 7)}));

  // The byte view of the same stream: the messages one after another.
  ASSERT_EQ(channel.sender.try_send(header), SendStatus::Sent);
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
  for (int i = 0; i < 3; ++i) ASSERT_EQ(channel.sender.try_send(message(1)), SendStatus::Sent);
  EXPECT_FALSE(readable(fd));
  ASSERT_EQ(channel.sender.try_send(message(1)), SendStatus::Sent);
  EXPECT_TRUE(readable(fd));
  channel.receiver->woken();
  channel.receiver->drain_bytes(bytes);
  EXPECT_TRUE(channel.receiver->want_wake(1000));
  EXPECT_EQ(channel.sender.try_send_frames(std::span(samples).first(32), 16), std::optional<std::size_t>(2));
  EXPECT_TRUE(readable(fd));
  channel.receiver->woken();
  channel.receiver->drain_bytes(bytes);

  // The last sender going away wakes the reader, which then finds the end.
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
