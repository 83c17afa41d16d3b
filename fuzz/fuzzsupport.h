#pragma once

// Small helpers of the fuzz targets.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

namespace Velnor::Fuzz
{
	/** A message handler that drops everything: the readers warn about bad input. */
	inline void DropMessages (QtMsgType, const QMessageLogContext&, const QString&)
	{
	}

	/** Ends the run as a finding, naming the property that failed. */
	[[noreturn]] inline void Fail (const char *what)
	{
		std::fprintf (stderr, "failed: %s\n", what);
		std::abort ();
	}

	/** A target whose inputs need what its LLVMFuzzerInitialize sets up (an application,
	 * registered types) marks it there and requires it for each input: a driver that never
	 * called it makes the run fail instead of testing nothing.
	 */
	inline bool& InitialisedFlag ()
	{
		static bool initialised = false;
		return initialised;
	}

	inline void MarkInitialised ()
	{
		InitialisedFlag () = true;
	}

	inline void RequireInitialised ()
	{
		if (!InitialisedFlag ())
			Fail ("LLVMFuzzerInitialize was not called");
	}

	/** A stored value made from a field: its first character picks the form, 'm' missing,
	 * 'i' an int, 'd' a date-time in ISO 8601 form, 'l' a string list split at ',', 'b' bytes,
	 * 'u' a URL, 'n' an invalid value, 's' a string of the rest; any other field is a string
	 * as it is.
	 */
	inline std::optional<QVariant> MakeValue (const QString& field)
	{
		const auto& rest = field.mid (1);
		switch (field.isEmpty () ? QChar {}.unicode () : field.at (0).unicode ())
		{
		case 'm':
			return {};
		case 'i':
			return QVariant { rest.toInt () };
		case 'd':
			return QVariant { QDateTime::fromString (rest, Qt::ISODate) };
		case 'l':
			return QVariant { rest.split (',') };
		case 'b':
			return QVariant { rest.toUtf8 () };
		case 'u':
			return QVariant { QUrl { rest } };
		case 'n':
			return QVariant {};
		case 's':
			return QVariant { rest };
		default:
			return QVariant { field };
		}
	}

	/** Points XDG_CONFIG_HOME at a folder of its own for the process, in memory where it
	 * can be (/dev/shm): targets whose every input writes and syncs a settings store.
	 */
	inline void PlaceConfigHomeInMemory ()
	{
		static const auto dir = QFileInfo { "/dev/shm" }.isWritable () ?
				std::make_unique<QTemporaryDir> ("/dev/shm/velnor-fuzz-XXXXXX") :
				std::make_unique<QTemporaryDir> ();
		if (dir->isValid ())
			qputenv ("XDG_CONFIG_HOME", QFile::encodeName (dir->path ()));
	}

	/** The input as a list of arguments: separated by NUL bytes, UTF-8. */
	inline QStringList SplitArguments (const uint8_t *data, size_t size)
	{
		QStringList result;
		for (const auto& part : QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size)).split ('\0'))
			result << QString::fromUtf8 (part);
		return result;
	}
}

namespace Velnor::Fuzz
{
	/** Writes (key, value) pairs of the fields into the settings, for readers of stored
	 * settings; each value is MakeValue () of its field (a missing one is not written).
	 */
	inline void FillSettings (QSettings& settings, const QStringList& fields)
	{
		for (int i = 0; i + 1 < fields.size (); i += 2)
			if (const auto& value = MakeValue (fields.at (i + 1)))
				settings.setValue (fields.at (i), *value);
	}
}

/** Ends the run as a finding unless the condition holds. */
#define VELNOR_FUZZ_CHECK(condition) ((condition) ? void () : ::Velnor::Fuzz::Fail (#condition))
