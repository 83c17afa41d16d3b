#include "privkeywriter.h"
#include <stdexcept>
#include <cerrno>
#include <cstdio>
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

namespace Velnor::Tolvek::Vossic
{
	void WriteSexp (QIODevice *device, gcry_sexp_t sexp)
	{
		// The size libgcrypt asks for holds its terminating zero too; the whole
		// buffer is written, as libotr reads it.
		const auto length = gcry_sexp_sprint (sexp, GCRYSEXP_FMT_ADVANCED, nullptr, 0);
		QByteArray buffer { static_cast<int> (length), 0 };
		gcry_sexp_sprint (sexp, GCRYSEXP_FMT_ADVANCED, buffer.data (), length);
		device->write (buffer);
	}

	namespace
	{
		/** Makes the file anew for writing with mode 0600. Whatever is at the path (an old
		 * file, a symbolic link planted there) is removed first and never followed.
		 */
		int OpenPrivate (const QByteArray& path)
		{
			if (::unlink (path.constData ()) == -1 && errno != ENOENT)
				return -1;
			const auto fd = ::open (path.constData (),
					O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
			if (fd == -1)
				return -1;
			if (::fchmod (fd, 0600) == -1)
			{
				::close (fd);
				return -1;
			}
			return fd;
		}

		void WriteNamed (QIODevice *device, const char *format, const char *value)
		{
			gcry_sexp_t sexp;
			if (gcry_sexp_build (&sexp, nullptr, format, value))
				throw std::runtime_error { "cannot save keys" };
			WriteSexp (device, sexp);
			gcry_sexp_release (sexp);
		}

		bool ReadsBack (const QByteArray& path)
		{
			const auto state = otrl_userstate_create ();
			const auto result = otrl_privkey_read (state, path.constData ());
			otrl_userstate_free (state);
			return !result;
		}

		void SyncDirectory (const QString& path)
		{
			const auto& dir = QFile::encodeName (QFileInfo { path }.absolutePath ());
			const auto fd = ::open (dir.constData (), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
			if (fd == -1)
				return;
			::fsync (fd);
			::close (fd);
		}
	}

	void WriteKeys (OtrlUserState state, const QString& path)
	{
		const auto& target = QFile::encodeName (path);
		const auto& temp = QFile::encodeName (path + ".new");

		const auto fd = OpenPrivate (temp);
		if (fd == -1)
			throw std::runtime_error { "cannot open keys file" };

		QFile file;
		if (!file.open (fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
		{
			::close (fd);
			throw std::runtime_error { "cannot open keys file" };
		}

		file.write ("(privkeys\n");
		for (auto key = state->privkey_root; key; key = key->next)
		{
			file.write (" (account\n");
			WriteNamed (&file, "(name %s)", key->accountname);
			WriteNamed (&file, "(protocol %s)", key->protocol);
			WriteSexp (&file, key->privkey);
			file.write (" )\n");
		}
		file.write (")\n");

		if (!file.flush () || ::fsync (file.handle ()) == -1 || file.error () != QFileDevice::NoError)
			throw std::runtime_error { "failed to save the keys" };
		file.close ();

		if (!ReadsBack (temp))
			throw std::runtime_error { "failed to save the keys" };

		if (::rename (temp.constData (), target.constData ()) == -1)
			throw std::runtime_error { "failed to save the keys" };
		SyncDirectory (path);
	}
}
