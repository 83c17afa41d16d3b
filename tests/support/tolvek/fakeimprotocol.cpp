/*
 * Records what a protocol and its join widgets are asked to do and answers with values the test
 * has set. The widgets write to their protocol's Calls_, so both kinds of call share one ordered
 * list.
 */
#include "fakeimprotocol.h"
#include <QJsonDocument>
#include <QJsonObject>

namespace Velnor::TestSupport
{
	namespace
	{
		// Compact JSON puts the map on one line, with its keys in sorted order, so a test can
		// compare the whole string.
		QString ToText (const QVariantMap& data)
		{
			return QString::fromUtf8 (QJsonDocument { QJsonObject::fromVariantMap (data) }.toJson (QJsonDocument::Compact));
		}
	}

	FakeImJoinWidget::FakeImJoinWidget (FakeImProtocol *protocol)
	: Protocol_ { protocol }
	{
	}

	void FakeImJoinWidget::JoinWith (QObject *account)
	{
		Protocol_->Calls_ << "JoinWith:" + (account ? account->objectName () : QString {});
	}

	void FakeImJoinWidget::ApplyJoinData (const QVariantMap& data)
	{
		Protocol_->Calls_ << "ApplyJoinData:" + ToText (data);
	}

	FakeImProtocol::FakeImProtocol (const QString& name, const QByteArray& id, QObject *parent)
	: SwitchableInterfaces { parent }
	, Name_ { name }
	, Id_ { id }
	{
		setObjectName (QString::fromUtf8 (id));
		// IMUCProtocol is offered at run time and left out of Q_INTERFACES, so that room support
		// can be switched off.
		Offer<Tolvek::IMUCProtocol> (this);
	}

	QIcon FakeImProtocol::ProtocolIcon () const
	{
		return Icon_;
	}

	QByteArray FakeImProtocol::ProtocolId () const
	{
		return Id_;
	}

	QString FakeImProtocol::ProtocolName () const
	{
		return Name_;
	}

	QWidget* FakeImProtocol::MakeJoinWidget ()
	{
		// Recorded before the check, so a refused request shows up too.
		Calls_ << "MakeJoinWidget";
		if (!MakesJoinWidgets_)
			return nullptr;
		const auto widget = new FakeImJoinWidget { this };
		JoinWidgets_ << widget;
		return widget;
	}

	QVariantMap FakeImProtocol::GuessJoinData (const QString& text, QObject *entry)
	{
		// A null entry leaves the part after the last colon empty.
		Calls_ << "GuessJoinData:" + text + ":" + (entry ? entry->objectName () : QString {});
		return GuessedJoinData_;
	}
}
