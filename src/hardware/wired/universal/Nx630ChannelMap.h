#pragma once

// An inclusive range of channel numbers; empty when last < first.
struct Nx630ChannelRange {
    int first = 0;
    int last = -1;
    bool Contains(int channel) const { return channel >= first && channel <= last; }
};

// Where each group of channels lies on the two models of the universal
// interface, fixed by the model.
struct Nx630ChannelMap {
    bool larger = true;
    Nx630ChannelRange ports;
    Nx630ChannelRange analogInputs;
    Nx630ChannelRange gainInputs;
    Nx630ChannelRange rateAnalog;
    Nx630ChannelRange digital;
    Nx630ChannelRange digitalPorts;
    Nx630ChannelRange outputs;
    Nx630ChannelRange furtherOutputs;
    Nx630ChannelRange builtIn;
    Nx630ChannelRange fast;
    // Fast channel c stands for analog input c - fastOffset.
    int fastOffset = 0;

    static const Nx630ChannelMap& Of(bool larger);

    // Channels usable only while the rear expansion port is active.
    bool IsExpansionChannel(int channel) const;
    // The channel a presence bit (0 to 11) stands for; -1 when the model has
    // none there.
    int ChannelOfPresenceBit(int bit) const;
    // The built-in sensor the channel offers; 0 when none.
    int BuiltInSensorId(int channel) const;
};
