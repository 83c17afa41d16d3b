#pragma once

#include <cstdio>
#include <functional>
#include <gcrypt.h>
extern "C"
{
#include <libotr/userstate.h>
}

class QIODevice;
class QString;

namespace Velnor::Tolvek::Vossic
{
	/** Writes a file of the OTR directory anew, as every file there is written.
	 *
	 * write fills the stream it is given, a new file "<path>.new" (mode 0600, made
	 * afresh, never through a link) open for reading too, and answers whether it
	 * succeeded. Only when it did, and every write, the flush and the sync of the
	 * stream succeeded, does that file replace the one at path.
	 *
	 * A symbolic link at path is refused. Throws std::runtime_error naming what
	 * ("keys": "cannot open keys file", "failed to save the keys") on failure; the
	 * file at path then stays as it was.
	 */
	void WritePrivateFile (const QString& path, const char *what, const std::function<bool (std::FILE*)>& write);

	/** Writes the private keys of the state to the key file at path.
	 *
	 * The keys go to "<path>.new" (WritePrivateFile) first; only when libotr reads
	 * that file back does it replace the key file. Throws std::runtime_error
	 * on failure; the old key file then stays as it was.
	 */
	void WriteKeys (OtrlUserState state, const QString& path);

	/** Writes the advanced printed form of the S-expression to the device.
	 *
	 * Throws std::runtime_error if the device does not take all of it.
	 */
	void WriteSexp (QIODevice *device, gcry_sexp_t sexp);
}
