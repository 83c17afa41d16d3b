#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

namespace Velnor::TestSupport
{
	/** The file host of the uploader's tests: filehost.py (python3's http.server and the
	 * email package's multipart parser) on 127.0.0.1, which checks the Referer and the
	 * form part of each upload and answers as scripted.
	 */
	class FileHostScript
	{
		QProcess Process_;
		QByteArray Pending_;
		QList<QJsonObject> Events_;
		quint16 Port_ = 0;
		int Queued_ = 0;
		int Cleared_ = 0;
	public:
		FileHostScript ();
		~FileHostScript ();

		/** Starts the script; true once it listens.
		 */
		bool Start ();

		quint16 GetPort () const;

		/** host:port, as the uploader's "FileHost" setting names it.
		 */
		QString GetHost () const;

		/** Queues the answer to the next upload (see filehost.py) and waits until the
		 * script has it.
		 */
		bool Answer (const QJsonObject& answer);

		/** Answers with this status and Location.
		 */
		bool AnswerLocation (const QString& location, int status = 302);

		/** Lets a stalled upload go on.
		 */
		void Resume ();

		/** Drops the queued answers; waits until the script has.
		 */
		bool Clear ();

		/** What the script reported so far: one object per upload ("event": "upload"),
		 * cut-off upload ("incomplete") and stalled upload ("stalled").
		 */
		QList<QJsonObject> GetEvents (const QString& event = {});
	private:
		void ReadOutput ();
		void Send (const QJsonObject& command);
		bool WaitForEvents (const QString& event, int count);
	};
}
