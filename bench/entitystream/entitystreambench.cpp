// Reading 10,000 entities of about 1 KB each, from a buffer and from a sequential
// device that has all of them at hand (as a socket's buffer would).
#include <benchmark/benchmark.h>
#include <QBuffer>
#include <QDataStream>
#include <QUrl>
#include <interfaces/structures.h>
#include <util/util/entitymetatype.h>
#include <tests/support/sequentialreader.h>

using namespace Velnor;

namespace
{
	constexpr int EntityCount = 10000;

	// Builds the bytes on the first call only. The benchmarks call it ahead of their loops, so
	// writing the entities is never timed.
	const QByteArray& Stream ()
	{
		static const QByteArray bytes = []
		{
			Util::RegisterEntityMetaType ();
			QByteArray result;
			QDataStream out { &result, QIODevice::WriteOnly };
			for (int i = 0; i < EntityCount; ++i)
			{
				// QDataStream writes strings as UTF-16, so the 420 characters of the text alone
				// take 840 bytes.
				const Entity e
				{
					QUrl { QString { "https://example.com/item/%1" }.arg (i) },
					QString { "/tmp/item%1" }.arg (i),
					"x-velnor/notification",
					UserAction | DontAsk,
					{
						{ "Text", QString (420, QChar ('a' + i % 26)) },
						{ "Priority", i % 4 },
						{ "Tags", QStringList { "one", "two" } }
					}
				};
				out << e;
			}
			return result;
		} ();
		return bytes;
	}

	// A QDataStream keeps its first error status, so after one bad entity the later ones are not
	// counted either, and the run is marked as failed.
	void ReadAll (QIODevice& dev, benchmark::State& state)
	{
		QDataStream in { &dev };
		int read = 0;
		for (int i = 0; i < EntityCount; ++i)
		{
			Entity e;
			in >> e;
			read += in.status () == QDataStream::Ok;
		}
		if (read != EntityCount)
			state.SkipWithError ("not every entity was read");
	}

	void BM_EntitiesFromBuffer (benchmark::State& state)
	{
		const auto& bytes = Stream ();
		for (auto _ : state)
		{
			// A new buffer each time, since reading leaves the position at the end. setData shares
			// the bytes instead of copying them.
			QBuffer buffer;
			buffer.setData (bytes);
			buffer.open (QIODevice::ReadOnly);
			ReadAll (buffer, state);
		}
		state.SetItemsProcessed (state.iterations () * EntityCount);
		state.SetBytesProcessed (state.iterations () * bytes.size ());
	}

	void BM_EntitiesFromSequentialDevice (benchmark::State& state)
	{
		const auto& bytes = Stream ();
		for (auto _ : state)
		{
			// As with the buffer, each iteration needs a reader that starts at the first byte.
			TestSupport::SequentialReader pipe { bytes };
			ReadAll (pipe, state);
		}
		// Totals over all iterations, from which the library works out the rates per second.
		state.SetItemsProcessed (state.iterations () * EntityCount);
		state.SetBytesProcessed (state.iterations () * bytes.size ());
	}
}

BENCHMARK (BM_EntitiesFromBuffer)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EntitiesFromSequentialDevice)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN ();
