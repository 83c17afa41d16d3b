#include "opensslpeer.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QThread>
#include <QtDebug>
#include "childprocess.h"

namespace Velnor::TestSupport
{
	namespace
	{
		bool RunOpenssl (const QStringList& args)
		{
			QProcess process;
			process.setProcessChannelMode (QProcess::MergedChannels);
			process.start ("openssl", args);
			if (!process.waitForFinished (60000) ||
					process.exitStatus () != QProcess::NormalExit ||
					process.exitCode ())
			{
				qWarning () << Q_FUNC_INFO
						<< "openssl failed:"
						<< args
						<< process.readAll ();
				return false;
			}
			return true;
		}

		QSslCertificate ReadCert (const QString& path)
		{
			QFile file { path };
			if (!file.open (QIODevice::ReadOnly))
				return QSslCertificate {};
			return QSslCertificate { file.readAll (), QSsl::Pem };
		}

		const QStringList NewKey { "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes" };
	}

	OpensslCerts::OpensslCerts (const QString& dir)
	: Dir_ { dir }
	{
		QDir {}.mkpath (dir);
	}

	QString OpensslCerts::CertFile (const QString& name) const
	{
		return Dir_ + "/" + name + ".pem";
	}

	QString OpensslCerts::KeyFile (const QString& name) const
	{
		return Dir_ + "/" + name + ".key";
	}

	QSslCertificate OpensslCerts::MakeCa (const QString& name, const QString& subject, const QStringList& extraArgs)
	{
		if (!RunOpenssl (QStringList { "req", "-x509" } + NewKey +
					QStringList { "-keyout", KeyFile (name), "-out", CertFile (name), "-subj", subject, "-days", "30" } +
					extraArgs))
			return QSslCertificate {};
		return ReadCert (CertFile (name));
	}

	QSslCertificate OpensslCerts::MakeSigned (const QString& name, const QString& caName, const QString& subject)
	{
		const auto& csr = Dir_ + "/" + name + ".csr";
		const auto& ext = Dir_ + "/" + name + ".ext";
		{
			QFile extFile { ext };
			if (!extFile.open (QIODevice::WriteOnly))
				return QSslCertificate {};
			extFile.write ("subjectAltName=DNS:localhost,IP:127.0.0.1\n"
					"basicConstraints=CA:FALSE\n");
		}
		if (!RunOpenssl (QStringList { "req", "-new" } + NewKey +
					QStringList { "-keyout", KeyFile (name), "-out", csr, "-subj", subject }))
			return QSslCertificate {};
		if (!RunOpenssl ({ "x509", "-req", "-in", csr, "-CA", CertFile (caName), "-CAkey", KeyFile (caName),
					"-CAcreateserial", "-out", CertFile (name), "-days", "30", "-extfile", ext }))
			return QSslCertificate {};
		return ReadCert (CertFile (name));
	}

	QString OpensslCerts::MakeDer (const QString& name)
	{
		const auto& der = Dir_ + "/" + name + ".der";
		if (!RunOpenssl ({ "x509", "-in", CertFile (name), "-outform", "DER", "-out", der }))
			return {};
		return der;
	}

	OpensslServer::OpensslServer () = default;

	OpensslServer::~OpensslServer ()
	{
		if (Process_)
		{
			Process_->kill ();
			Process_->waitForFinished ();
		}
	}

	bool OpensslServer::Start (const QString& certFile, const QString& keyFile)
	{
		Port_ = FreePort ();
		Process_ = std::make_unique<QProcess> ();
		Process_->setProcessChannelMode (QProcess::ForwardedErrorChannel);
		Process_->setStandardOutputFile (QProcess::nullDevice ());
		Process_->start ("openssl", { "s_server", "-accept", QString { "127.0.0.1:%1" }.arg (Port_),
				"-cert", certFile, "-key", keyFile, "-www", "-quiet" });
		if (!Process_->waitForStarted ())
		{
			qWarning () << Q_FUNC_INFO << "cannot start openssl s_server";
			return false;
		}

		const QDeadlineTimer deadline { 30000 };
		while (!deadline.hasExpired ())
		{
			if (Process_->state () != QProcess::Running)
			{
				qWarning () << Q_FUNC_INFO << "openssl s_server ended";
				return false;
			}
			QTcpSocket socket;
			socket.connectToHost (QHostAddress::LocalHost, Port_);
			if (socket.waitForConnected (200))
				return true;
			QThread::msleep (20);
		}
		qWarning () << Q_FUNC_INFO << "openssl s_server does not accept connections";
		return false;
	}

	quint16 OpensslServer::GetPort () const
	{
		return Port_;
	}

	QString OpensslServer::MakeUrl (const QString& path) const
	{
		return QString { "https://127.0.0.1:%1%2" }.arg (Port_).arg (path);
	}

	namespace
	{
		// Binds the directory given first over the system's store, then runs the rest.
		const QString BindStoreScript = "mount --bind \"$0\" /etc/ssl/certs || exit 97; exec \"$@\"";

		QStringList InNamespaces (const QString& dir, const QString& program, const QStringList& args)
		{
			return QStringList { "--user", "--map-root-user", "--mount", "sh", "-c", BindStoreScript, dir, program } + args;
		}
	}

	SystemCertStore::SystemCertStore (const QString& dir)
	: Dir_ { dir }
	{
		QDir {}.mkpath (Dir_);
	}

	bool SystemCertStore::Add (const QString& name, const QString& certFile) const
	{
		const auto& target = Dir_ + "/" + name + ".pem";
		if (!QFile::copy (certFile, target))
		{
			qWarning () << Q_FUNC_INFO << "cannot copy" << certFile << "to" << target;
			return false;
		}
		return RunOpenssl ({ "rehash", Dir_ });
	}

	bool SystemCertStore::IsAvailable ()
	{
		static const bool available = []
		{
			// A folder of its own: the temporary folder itself may be a mount point with
			// mounts below it, which a user namespace may not bind alone.
			const QTemporaryDir dir;
			QProcess process;
			process.setProcessChannelMode (QProcess::MergedChannels);
			process.start ("unshare", InNamespaces (dir.path (), "true", {}));
			const bool ran = process.waitForFinished (60000) &&
					process.exitStatus () == QProcess::NormalExit &&
					!process.exitCode ();
			if (!ran)
				qWarning () << Q_FUNC_INFO << "no user and mount namespaces here:" << process.readAll ();
			return ran;
		} ();
		return available;
	}

	int SystemCertStore::Run (const QString& program, const QStringList& args,
			const QProcessEnvironment& env, QByteArray *output) const
	{
		QProcess process;
		process.setProcessChannelMode (QProcess::MergedChannels);
		process.setProcessEnvironment (env);
		process.start ("unshare", InNamespaces (Dir_, program, args));
		const bool ended = process.waitForFinished (180000);
		if (output)
			*output = process.readAll ();
		if (!ended)
		{
			process.kill ();
			process.waitForFinished ();
			return -1;
		}
		return process.exitStatus () == QProcess::NormalExit ? process.exitCode () : -1;
	}
}

