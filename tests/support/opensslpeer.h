#pragma once

#include <memory>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

class QProcess;
class QProcessEnvironment;

namespace Velnor::TestSupport
{
	/** Keys and certificates made by the openssl program in a directory: self-signed
	 * CAs and certificates they sign, each under a name (files <name>.pem, <name>.key).
	 */
	class OpensslCerts
	{
		QString Dir_;
	public:
		explicit OpensslCerts (const QString& dir);

		/** A self-signed CA certificate of the subject ("/O=Org/CN=Name", a slash in a
		 * value written "\/"); extra arguments go to "openssl req" ("-addext", ...).
		 * Null on failure, after a warning.
		 */
		QSslCertificate MakeCa (const QString& name, const QString& subject, const QStringList& extraArgs = {});

		/** A certificate of the subject for the host "localhost" and the address 127.0.0.1,
		 * signed by the CA of that name.
		 */
		QSslCertificate MakeSigned (const QString& name, const QString& caName, const QString& subject);

		/** The certificate of the name in DER form (openssl x509 -outform DER); its file. */
		QString MakeDer (const QString& name);

		QString CertFile (const QString& name) const;
		QString KeyFile (const QString& name) const;
	};

	/** "openssl s_server -www" on 127.0.0.1 with a certificate and key, on a free port. */
	class OpensslServer
	{
		std::unique_ptr<QProcess> Process_;
		quint16 Port_ = 0;
	public:
		OpensslServer ();
		~OpensslServer ();

		/** Starts the server and waits until it accepts connections; false after a warning. */
		bool Start (const QString& certFile, const QString& keyFile);

		quint16 GetPort () const;
		/** "https://127.0.0.1:<port><path>". */
		QString MakeUrl (const QString& path) const;
	};

	/** A directory that stands in for the system's CA store (/etc/ssl/certs) for the
	 * programs run through it, each in a user and mount namespace of its own with the
	 * directory bound over the real one.
	 */
	class SystemCertStore
	{
		QString Dir_;
	public:
		explicit SystemCertStore (const QString& dir);

		/** Adds the certificate file as "<name>.pem" with its hash link, as the system's
		 * store has them; false after a warning.
		 */
		bool Add (const QString& name, const QString& certFile) const;

		/** Whether this machine gives a process such namespaces. */
		static bool IsAvailable ();

		/** Runs the program to its end with the store in place, its output and errors
		 * into output; its exit code, or -1 if it crashed or did not end.
		 */
		int Run (const QString& program, const QStringList& args,
				const QProcessEnvironment& env, QByteArray *output) const;
	};
}
