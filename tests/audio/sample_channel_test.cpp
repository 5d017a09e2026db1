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

TEST(SampleChannel, QueuesTheWholeFramesThatFitAsOneMessagePerSample) {
  SampleChannel channel = make_sample_channel(8);
  ASSERT_EQ(channel.sender.try_send(message(9)), SendStatus::Sent);  // 7 slots left
  // Four stereo frames of 2-byte samples; three fit, the last one is dropped whole.
  const std::vector<std::uint8_t> frames = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0};
  EXPECT_EQ(channel.sender.try_send_samples(frames, 2, 2), std::optional<std::size_t>(3));
  EXPECT_EQ(channel.sender.try_send_samples(frames, 2, 2), std::optional<std::size_t>(0));

  std::vector<Bytes> out;
  EXPECT_TRUE(channel.receiver->drain(out));
  EXPECT_EQ(out, (std::vector<Bytes>{message(9), message(1), message(2), message(3), message(4), message(5),
                                     message(6)}));

  // The byte view of the same stream: the messages one after another, longer ones too.
  ASSERT_EQ(channel.sender.try_send(Bytes{'R', 'I', 'F', 'F', 'W', 'A', 'V', 'E', 'f', 'm'}), SendStatus::Sent);
  EXPECT_EQ(channel.sender.try_send_samples(std::span(frames).first(4), 2, 2), std::optional<std::size_t>(1));
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(channel.receiver->drain_bytes(bytes));
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'R', 'I', 'F', 'F', 'W', 'A', 'V', 'E', 'f', 'm', 1, 0, 2, 0}));

  channel.receiver.reset();
  EXPECT_EQ(channel.sender.try_send_samples(frames, 2, 2), std::nullopt);
}

TEST(SampleChannel, WakesAWaitingReaderOnlyForABatchOrTheEnd) {
  SampleChannel channel = make_sample_channel(16);  // a batch is 4 messages
  const int fd = channel.receiver->wake_descriptor();
  ASSERT_GE(fd, 0);
  const std::vector<std::uint8_t> samples(8 * 2, 0);

  // Not waiting: queuing wakes nobody, and asking to wait is refused while data is queued.
  EXPECT_EQ(channel.sender.try_send_samples(std::span(samples).first(8), 2, 1), std::optional<std::size_t>(4));
  EXPECT_FALSE(readable(fd));
  EXPECT_FALSE(channel.receiver->want_wake());
  std::vector<std::uint8_t> bytes;
  channel.receiver->drain_bytes(bytes);

  // Waiting: less than a batch keeps the reader asleep, a batch wakes it once.
  EXPECT_TRUE(channel.receiver->want_wake());
  EXPECT_EQ(channel.sender.try_send_samples(std::span(samples).first(6), 2, 1), std::optional<std::size_t>(3));
  EXPECT_FALSE(readable(fd));
  EXPECT_EQ(channel.sender.try_send_samples(std::span(samples).first(2), 2, 1), std::optional<std::size_t>(1));
  EXPECT_TRUE(readable(fd));
  channel.receiver->woken();
  EXPECT_FALSE(readable(fd));
  channel.receiver->drain_bytes(bytes);

  // The last sender going away wakes the reader, which then finds the end.
  EXPECT_TRUE(channel.receiver->want_wake());
  channel.sender = SampleSender(nullptr);
  EXPECT_TRUE(readable(fd));
  EXPECT_FALSE(channel.receiver->want_wake());
  EXPECT_FALSE(channel.receiver->drain_bytes(bytes));
}

TEST(SampleChannel, AReaderWaitingOnTheSignalMissesNoBatchFromAnotherThread) {
  SampleChannel channel = make_sample_channel(64);
  const int fd = channel.receiver->wake_descriptor();
  constexpr std::size_t kSamples = 200000;
  std::thread producer([sender = std::move(channel.sender)]() mutable {
    const std::vector<std::uint8_t> batch(16 * 4, 1);
    std::size_t sent = 0;
    while (sent < kSamples) {
      const std::size_t samples = std::min<std::size_t>(16, kSamples - sent);
      sent += sender.try_send_samples(std::span(batch).first(samples * 4), 4, 2).value_or(0) * 2;
    }
  });
  std::vector<std::uint8_t> bytes;
  while (channel.receiver->drain_bytes(bytes)) {
    if (!channel.receiver->want_wake()) continue;
    pollfd watched{fd, POLLIN, 0};
    // A lost wake-up would hang here; the limit turns it into a failure.
    ASSERT_EQ(::poll(&watched, 1, 10000), 1) << "no wake-up after " << bytes.size() / 4 << " samples";
    channel.receiver->woken();
  }
  producer.join();
  EXPECT_EQ(bytes.size(), kSamples * 4);
}

}  // namespace
}  // namespace tavik::audio
