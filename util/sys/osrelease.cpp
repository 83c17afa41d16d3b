/*
 * Finds a readable name for the Linux distribution by trying sources in turn until one gives text
 * that is not blank: the os-release file, a shell command, then distribution-specific release
 * files. The parsing functions work on bytes alone, while the reading functions open files below a
 * given root and pass a bounded part of them on. An empty result means "no answer" all along this
 * chain, and the fixed name "Linux" ends it.
 */
#include "osrelease.h"
#include <optional>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTextStream>

namespace Velnor::Util::SysInfo
{
	namespace
	{
		// os-release files are a few hundred bytes; anything beyond this is not one.
		constexpr qint64 MaxOsReleaseSize = 64 * 1024;

		constexpr qint64 MaxReleaseFileHead = 1024;

		// Accepts shell variable names: "ID_LIKE" passes, while "2ND" and "export ID" do not.
		bool IsValidKey (const QByteArray& key)
		{
			if (key.isEmpty () || (key [0] >= '0' && key [0] <= '9'))
				return false;
			for (const char c : key)
				if (!((c >= 'A' && c <= 'Z') ||
						(c >= 'a' && c <= 'z') ||
						(c >= '0' && c <= '9') ||
						c == '_'))
					return false;
			return true;
		}

		// A shell-style word: quoted parts are joined, unquoted blanks end it.
		std::optional<QByteArray> ParseValue (const QByteArray& raw)
		{
			// For example, 'a b'"c"d e gives "a bcd": the quoted blank is kept and the bare one
			// stops the scan.
			QByteArray result;
			int i = 0;
			const int size = raw.size ();
			while (i < size)
			{
				const char c = raw [i];
				if (c == '\'')
				{
					const int end = raw.indexOf ('\'', i + 1);
					// An unclosed quote makes the whole value invalid, and ParseOsRelease then
					// drops the line.
					if (end < 0)
						return {};
					result += raw.mid (i + 1, end - i - 1);
					i = end + 1;
				}
				else if (c == '"')
				{
					++i;
					bool closed = false;
					while (i < size)
					{
						const char q = raw [i];
						if (q == '"')
						{
							closed = true;
							++i;
							break;
						}
						// Inside double quotes a backslash escapes only these four characters;
						// before any other one it stays in the text, so \n remains two characters.
						if (q == '\\' && i + 1 < size &&
								QByteArray { "\"\\$`" }.contains (raw [i + 1]))
						{
							result += raw [i + 1];
							i += 2;
							continue;
						}
						result += q;
						++i;
					}
					if (!closed)
						return {};
				}
				else if (c == '\\')
				{
					if (i + 1 < size)
						result += raw [i + 1];
					// Steps over the escaped character as well; after a trailing backslash this
					// passes the end and stops the loop.
					i += 2;
				}
				else if (c == ' ' || c == '\t')
					break;
				else
				{
					result += c;
					++i;
				}
			}
			return result;
		}
	}

	QHash<QString, QString> ParseOsRelease (const QByteArray& contents)
	{
		QHash<QString, QString> result;
		for (auto line : contents.split ('\n'))
		{
			line = line.trimmed ();
			if (line.isEmpty () || line.startsWith ('#'))
				continue;

			const int eq = line.indexOf ('=');
			// Catches both a line without "=" and one with nothing before it.
			if (eq <= 0)
				continue;

			const auto& key = line.left (eq);
			if (!IsValidKey (key))
				continue;

			// A repeated key keeps its last valid value.
			if (const auto value = ParseValue (line.mid (eq + 1)))
				result [QString::fromLatin1 (key)] = QString::fromUtf8 (*value);
		}
		return result;
	}

	QString DescribeOsRelease (const QByteArray& contents)
	{
		const auto& fields = ParseOsRelease (contents);
		const auto& pretty = fields.value ("PRETTY_NAME");
		if (!pretty.isEmpty ())
			return pretty;
		// With both fields missing this is a single blank, which GetLinuxDescription trims away
		// before trying the next source.
		return fields.value ("NAME") + ' ' + fields.value ("VERSION");
	}

	QString ReadOsRelease (const QString& etcRoot)
	{
		QFile file { etcRoot + "/os-release" };
		if (!file.exists () || !file.open (QIODevice::ReadOnly))
			return {};
		return DescribeOsRelease (file.read (MaxOsReleaseSize));
	}

	QString ParseReleaseFileText (const QByteArray& head)
	{
		auto text = head.left (MaxReleaseFileHead);
		const int nul = text.indexOf ('\0');
		if (nul >= 0)
			text.truncate (nul);
		return QString::fromUtf8 (text).trimmed ();
	}

	QString ReadReleaseFile (const QString& etcRoot)
	{
		struct ReleaseFile
		{
			const char *Path_;
			const char *Name_;
		};

		// The first file that exists decides, so order matters. An empty name means the file's
		// text is used alone; the entry with the empty path ends the loop and must stay last.
		static const ReleaseFile files []
		{
			{ "/mandrake-release", "Mandrake Linux" },
			{ "/debian_version", "Debian GNU/Linux" },
			{ "/gentoo-release", "Gentoo Linux" },
			{ "/exherbo-release", "Exherbo" },
			{ "/arch-release", "Arch Linux" },
			{ "/slackware-version", "Slackware Linux" },
			{ "/pld-release", "" },
			{ "/lfs-release", "LFS" },
			{ "/SuSE-release", "SuSE linux" },
			{ "/conectiva-release", "Connectiva" },
			{ "/.installed", "" },
			{ "/redhat-release", "" },
			{ "", "" }
		};

		for (auto file = files; *file->Path_; ++file)
		{
			QFile release { etcRoot + file->Path_ };
			if (!release.exists ())
				continue;

			QByteArray head;
			if (release.open (QIODevice::ReadOnly))
				head = release.read (MaxReleaseFileHead);

			const auto& text = ParseReleaseFileText (head);
			const QString name { file->Name_ };
			return name.isEmpty () ?
					text :
					// For example, a debian_version file holding "12.5" gives "Debian GNU/Linux
					// (12.5)".
					QString { "%1 (%2)" }.arg (name, text);
		}

		return {};
	}

	QString QueryLsbDescription (const QString& command, int timeoutMs)
	{
		QProcess proc;
		proc.start ("/bin/sh", { "-c", command }, QIODevice::ReadOnly);
		if (!proc.waitForStarted (timeoutMs))
			return {};

		QTextStream stream { &proc };
		QString text;
		// The wait ends when the process finishes or stays silent for the whole timeout; each new
		// piece of output starts the timeout afresh.
		while (proc.waitForReadyRead (timeoutMs))
			text += stream.readAll ();
		text += stream.readAll ();
		// Kills the process if it is still running, so the output has to be collected before.
		proc.close ();

		if (text.isEmpty ())
			return {};

		return text.remove ('"').trimmed ();
	}

	QString GetLinuxDescription (const QString& etcRoot, const QString& lsbCommand)
	{
		// Each source is trimmed before the test, so a blank answer counts as none.
		auto descr = ReadOsRelease (etcRoot).trimmed ();
		if (descr.isEmpty ())
			descr = QueryLsbDescription (lsbCommand).trimmed ();
		if (descr.isEmpty ())
			descr = ReadReleaseFile (etcRoot).trimmed ();
		return descr.isEmpty () ? QStringLiteral ("Linux") : descr;
	}

	OSInfo GetLinuxOSInfo (const QString& etcRoot, const QString& lsbCommand)
	{
		return
		{
			QSysInfo::buildCpuArchitecture (),
			QStringLiteral ("Linux"),
			GetLinuxDescription (etcRoot, lsbCommand),
			QSysInfo::kernelVersion ()
		};
	}
}
