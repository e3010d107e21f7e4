// The data threads' files on a full disk: the old file stays whole and the
// failure is logged once.
#include "support/FullDisk.h"
#include "support/TestEnv.h"
#include "viewer/threads/ReplyCache.h"

class ThreadFilesTest : public MorwickTest {};

TEST_F(ThreadFilesTest, FullDiskKeepsTheCachedReply) {
  testenv::FullDisk disk(TempPath("full"));
  if (!disk.Available())
    GTEST_SKIP() << disk.Why().toStdString();
  const TReplyCache cache(TempPath("full/CacheCurves"));
  const std::string key = TReplyCache::KeyOf("request");
  ASSERT_TRUE(cache.Write(key, "<old/>"));
  disk.Fill();
  EXPECT_FALSE(cache.Write(key, std::string(3 * testenv::FullDisk::Room(), 'n')));
  disk.Lift();
  EXPECT_EQ(cache.Read(key), "<old/>");
  EXPECT_EQ(ErrorLogBlocks(), 1);
  EXPECT_TRUE(ErrorLogText().contains("WriteCacheFile"));
}
