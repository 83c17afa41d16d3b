/*
 * Replaces files of the OTR directory as a whole: the new content goes into a fresh file beside
 * the target, is forced to disk and is then renamed over it. WritePrivateFile owns that sequence
 * and takes the content as a callback. WriteKeys supplies one that prints the key list of a user
 * state as nested S-expressions and has libotr parse the result before the rename can happen. A
 * callback reports failure by answering false or by throwing; false ends in a std::runtime_error
 * too.
 */
#include "privkeywriter.h"
#include <memory>
#include <stdexcept>
#include <string>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QString>
extern "C"
{
#include <libotr/privkey.h>
}
#include "otrfilereader.h"

namespace Velnor::Tolvek::Vossic
{
	void WriteSexp (QIODevice *device, gcry_sexp_t sexp)
	{
		// The size libgcrypt asks for holds its terminating zero too; the whole
		// buffer is written, as libotr reads it.
		const auto length = gcry_sexp_sprint (sexp, GCRYSEXP_FMT_ADVANCED, nullptr, 0);
		QByteArray buffer { static_cast<int> (length), 0 };
		gcry_sexp_sprint (sexp, GCRYSEXP_FMT_ADVANCED, buffer.data (), length);
		if (device->write (buffer) != buffer.size ())
			throw std::runtime_error { "failed to save the keys" };
	}

	namespace
	{
		/** Makes the file anew for reading and writing with mode 0600. Whatever is at the
		 * path (an old file, a symbolic link planted there) is removed first and never followed.
		 */
		int OpenPrivate (const QByteArray& path)
		{
			// ENOENT only means that there is no leftover to remove, so it does not count as a
			// failure.
			if (::unlink (path.constData ()) == -1 && errno != ENOENT)
				return -1;
			const auto fd = ::open (path.constData (),
					O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
			if (fd == -1)
				return -1;
			// The umask may take bits from the mode given to open; fchmod sets exactly 0600.
			if (::fchmod (fd, 0600) == -1)
			{
				::close (fd);
				return -1;
			}
			return fd;
		}

		bool IsSymLink (const QByteArray& path)
		{
			struct stat st {};
			return !::lstat (path.constData (), &st) && S_ISLNK (st.st_mode);
		}

		void SyncDirectory (const QString& path)
		{
			// The rename is lasting only once the directory holding the name is synced. The new
			// file is already in place by then, so failures here are ignored.
			const auto& dir = QFile::encodeName (QFileInfo { path }.absolutePath ());
			const auto fd = ::open (dir.constData (), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
			if (fd == -1)
				return;
			::fsync (fd);
			::close (fd);
		}
	}

	void WritePrivateFile (const QString& path, const char *what, const std::function<bool (std::FILE*)>& write)
	{
		const std::string noun { what };
		const auto& target = QFile::encodeName (path);
		if (IsSymLink (target))
			throw std::runtime_error { "refusing to write the " + noun + " through a symbolic link" };

		const auto& temp = target + ".new";
		const auto fd = OpenPrivate (temp);
		if (fd == -1)
			throw std::runtime_error { "cannot open " + noun + " file" };
		// From here on the FILE owns the descriptor; only when fdopen fails must it be closed by
		// hand.
		File_ptr file { ::fdopen (fd, "w+") };
		if (!file)
		{
			::close (fd);
			throw std::runtime_error { "cannot open " + noun + " file" };
		}

		const std::runtime_error failed { "failed to save the " + noun };
		// The order matters: fflush hands the buffered bytes to the kernel before fsync forces
		// them to disk. The release keeps the smart pointer from closing the stream a second time.
		if (!write (file.get ()) ||
				std::ferror (file.get ()) ||
				std::fflush (file.get ()) ||
				::fsync (::fileno (file.get ())) == -1 ||
				std::fclose (file.release ()))
			throw failed;

		if (::rename (temp.constData (), target.constData ()) == -1)
			throw failed;
		SyncDirectory (path);
	}

	namespace
	{
		void Put (QIODevice *device, const QByteArray& bytes)
		{
			if (device->write (bytes) != bytes.size ())
				throw std::runtime_error { "failed to save the keys" };
		}

		void WriteNamed (QIODevice *device, const char *format, const char *value)
		{
			gcry_sexp_t sexp;
			if (gcry_sexp_build (&sexp, nullptr, format, value))
				throw std::runtime_error { "cannot save keys" };
			std::unique_ptr<gcry_sexp, decltype (&gcry_sexp_release)> guard { sexp, &gcry_sexp_release };
			WriteSexp (device, sexp);
		}

		bool ReadsBack (std::FILE *file)
		{
			if (std::fseek (file, 0, SEEK_SET))
				return false;
			const auto state = otrl_userstate_create ();
			const auto result = otrl_privkey_read_FILEp (state, file);
			otrl_userstate_free (state);
			return !result;
		}
	}

	void WriteKeys (OtrlUserState state, const QString& path)
	{
		WritePrivateFile (path, "keys",
				[state] (std::FILE *stream)
				{
					// The QFile only borrows the stream: WritePrivateFile still has to sync and
					// close it.
					QFile file;
					if (!file.open (stream, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
						throw std::runtime_error { "cannot open keys file" };

					// Without keys the result is "(privkeys\n)\n", which libotr reads as an empty
					// list.
					Put (&file, "(privkeys\n");
					for (auto key = state->privkey_root; key; key = key->next)
					{
						Put (&file, " (account\n");
						WriteNamed (&file, "(name %s)", key->accountname);
						WriteNamed (&file, "(protocol %s)", key->protocol);
						WriteSexp (&file, key->privkey);
						Put (&file, " )\n");
					}
					Put (&file, ")\n");

					if (!file.flush () || file.error () != QFileDevice::NoError)
						return false;
					file.close ();
					return ReadsBack (stream);
				});
	}
}
