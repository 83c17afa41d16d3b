#pragma once

#include <QPointer>

#include <QIcon>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <interfaces/tolvek/imucprotocol.h>
#include <interfaces/tolvek/iprotocol.h>
#include "switchableinterfaces.h"

namespace Velnor::TestSupport
{
	class FakeImProtocol;

	/** A join widget that records on its protocol what it was told. */
	class FakeImJoinWidget : public QWidget
						   , public Tolvek::IMUCJoinWidget
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::Tolvek::IMUCJoinWidget)

		FakeImProtocol *Protocol_;
	public:
		explicit FakeImJoinWidget (FakeImProtocol *protocol);

		void JoinWith (QObject *account) override;
		void ApplyJoinData (const QVariantMap& data) override;
	};

	/** A protocol of the fake host, with rooms unless switched off. */
	class FakeImProtocol : public SwitchableInterfaces
						 , public Tolvek::IProtocol
						 , public Tolvek::IMUCProtocol
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::Tolvek::IProtocol)
	public:
		QString Name_;
		QByteArray Id_;
		QIcon Icon_;
		QStringList Calls_;
		QVariantMap GuessedJoinData_;
		bool MakesJoinWidgets_ = true;
		/** The join widgets made; null once destroyed. */
		QList<QPointer<QWidget>> JoinWidgets_;

		FakeImProtocol (const QString& name, const QByteArray& id, QObject *parent);

		QIcon ProtocolIcon () const override;
		QByteArray ProtocolId () const override;
		QString ProtocolName () const override;

		QWidget* MakeJoinWidget () override;
		QVariantMap GuessJoinData (const QString& text, QObject *entry) override;
	};
}
