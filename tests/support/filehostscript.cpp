/*
 * Runs the Python file host as a child process and talks to it in JSON lines: commands go to its
 * stdin, reports come from its stdout. Start must succeed first, as it learns the port. No signals
 * are used; output is read when a method waits or asks for events.
 */
#include "filehostscript.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QtDebug>

namespace Velnor::TestSupport
{
	FileHostScript::FileHostScript () = default;

	FileHostScript::~FileHostScript ()
	{
		if (Process_.state () == QProcess::NotRunning)
			return;
		// A closed stdin ends the script.
		Process_.closeWriteChannel ();
		if (!Process_.waitForFinished (10000))
		{
			Process_.kill ();
			Process_.waitForFinished ();
		}
	}

	bool FileHostScript::Start ()
	{
		const auto& script = qEnvironmentVariable ("VELNOR_SOURCE_DIR") + "/tests/support/filehost.py";
		// The script's stderr goes to the test's own, so stdout carries only JSON lines.
		Process_.setProcessChannelMode (QProcess::ForwardedErrorChannel);
		Process_.start ("python3", { "-u", script });
		if (!Process_.waitForStarted ())
			return false;

		// The port arrives as a line of output. The wait ends early if the script exits, and Port_
		// is then still 0, which gives false.
		const QDeadlineTimer deadline { 30000 };
		while (!Port_ && !deadline.hasExpired () && Process_.state () == QProcess::Running)
		{
			Process_.waitForReadyRead (100);
			ReadOutput ();
		}
		return Port_;
	}

	quint16 FileHostScript::GetPort () const
	{
		return Port_;
	}

	QString FileHostScript::GetHost () const
	{
		return "127.0.0.1:" + QString::number (Port_);
	}

	bool FileHostScript::Answer (const QJsonObject& answer)
	{
		Send ({ { "answer", answer } });
		// Events are kept for good, so the wait is for a running total: the second call waits
		// until two "queued" events are there.
		return WaitForEvents ("queued", ++Queued_);
	}

	bool FileHostScript::Clear ()
	{
		Send ({ { "clear", true } });
		return WaitForEvents ("cleared", ++Cleared_);
	}

	bool FileHostScript::WaitForEvents (const QString& event, int count)
	{
		const QDeadlineTimer deadline { 30000 };
		// GetEvents reads the output itself, so each pass sees what has just come in.
		while (GetEvents (event).size () < count && !deadline.hasExpired ())
			Process_.waitForReadyRead (50);
		return GetEvents (event).size () >= count;
	}

	bool FileHostScript::AnswerLocation (const QString& location, int status)
	{
		return Answer ({ { "status", status }, { "location", location } });
	}

	void FileHostScript::Resume ()
	{
		Send ({ { "resume", true } });
	}

	QList<QJsonObject> FileHostScript::GetEvents (const QString& event)
	{
		ReadOutput ();
		if (event.isEmpty ())
			return Events_;

		QList<QJsonObject> result;
		for (const auto& e : Events_)
			if (e ["event"].toString () == event)
				result << e;
		return result;
	}

	void FileHostScript::ReadOutput ()
	{
		Pending_ += Process_.readAllStandardOutput ();
		int pos = 0;
		// Takes complete lines only; a line cut by the read stays in Pending_ until its end
		// arrives.
		while ((pos = Pending_.indexOf ('\n')) >= 0)
		{
			const auto& line = Pending_.left (pos);
			Pending_.remove (0, pos + 1);
			const auto& obj = QJsonDocument::fromJson (line).object ();
			if (obj.contains ("port"))
				Port_ = obj ["port"].toInt ();
			else
				Events_ << obj;
		}
	}

	void FileHostScript::Send (const QJsonObject& command)
	{
		Process_.write (QJsonDocument { command }.toJson (QJsonDocument::Compact) + '\n');
		Process_.waitForBytesWritten ();
	}
}
