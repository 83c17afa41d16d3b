/*
 * Connects hook signals by walking the sender's meta-object, so no hook has to be named here. A
 * hook travels from a hookable to this relay's own signal and from there to the plug-ins; each
 * registration wires only its own side to the relay, so they may come in any order.
 */
#include "basehookinterconnector.h"
#include <QMetaMethod>
#include <QtDebug>
#include <util/util/signature.h>

namespace Velnor::Util
{
	namespace
	{
		bool IsHookSignal (const QMetaMethod& method)
		{
			if (method.methodType () != QMetaMethod::Signal)
				return false;

			const auto& params = method.parameterTypes ();
			return !params.isEmpty () && params.first () == "Velnor::IHookProxy_ptr";
		}

		void ConnectHookSignals (QObject *sender, QObject *receiver, bool destSlot)
		{
			const auto senderMo = sender->metaObject ();
			const auto receiverMo = receiver->metaObject ();

			for (int i = 0, count = senderMo->methodCount (); i < count; ++i)
			{
				const auto& method = senderMo->method (i);
				if (!IsHookSignal (method))
					continue;

				const auto& signature = method.methodSignature ();
				if (receiverMo->indexOfMethod (QMetaObject::normalizedSignature (signature.constData ())) == -1)
				{
					// A plug-in may lack hooks it does not use, but a signal missing in the relay
					// cuts the hookable's hook off from the plug-ins, hence the warning.
					if (!destSlot)
						qWarning () << VELNOR_FUNC_INFO
								<< "not found meta method for"
								<< signature
								<< "in receiver object"
								<< receiver;
					continue;
				}

				// '2' and '1' are the prefixes that SIGNAL () and SLOT () put before a signature.
				const QByteArray signalText = '2' + signature;
				const QByteArray targetText = (destSlot ? '1' : '2') + signature;
				// A repeated registration adds no second connection; connect () fails and the
				// warning appears.
				if (!QObject::connect (sender,
						signalText.constData (),
						receiver,
						targetText.constData (),
						Qt::UniqueConnection))
					qWarning () << VELNOR_FUNC_INFO
							<< "connect for"
							<< sender
							<< "->"
							<< receiver
							<< ":"
							<< signature
							<< "failed";
			}
		}
	}

	BaseHookInterconnector::BaseHookInterconnector (QObject *parent)
	: QObject { parent }
	{
	}

	BaseHookInterconnector::~BaseHookInterconnector () = default;

	void BaseHookInterconnector::AddPlugin (QObject *plugin)
	{
		if (!plugin)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "null plugin";
			return;
		}

		Plugins_ << plugin;
		ConnectHookSignals (this, plugin, true);
	}

	void BaseHookInterconnector::RegisterHookable (QObject *hookable)
	{
		if (!hookable)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "null hookable";
			return;
		}

		ConnectHookSignals (hookable, this, false);
	}
}
