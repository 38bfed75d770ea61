ardour {
    ["type"] = "dsp",
    name = "Riffloom Test Input",
    category = "Utility",
    license = "MIT",
    author = "Riffloom tests",
    description = [[Stands before the plug-in: holds a C major chord while "Chord" is on, and whenever
"Program" is raised to a new value n, chooses the plug-in's program n - 1 from the process thread.]]
}

function dsp_ioconfig () return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } } end

function dsp_params ()
    return {
        { ["type"] = "input", name = "Chord", min = 0, max = 1, default = 0, toggled = true },
        { ["type"] = "input", name = "Program", min = 0, max = 128, default = 0, integer = true },
    }
end

local chord = { 60, 64, 67 }
local holding = false
local lastProgram = 0

-- Ardour lists a VST3 plug-in's programs as its presets "VST3-P:<class id>:<four-digit number>";
-- loading one sets the plug-in's program parameter on the calling thread, here the process thread,
-- before the plug-in's process call of this cycle, as a MIDI program change on the track would
-- (Ardour 7.3 turns every MIDI program change into program 0, so it cannot choose another).
local function chooseProgram (index)
    local track = Session:route_by_name ("Riffs")
    local i = 0
    while not track:nth_plugin (i):isnil () do
        local plug = track:nth_plugin (i):to_insert ():plugin (0)
        if plug:name () == "Riffloom 2" then
            local uri = string.format ("VST3-P:%s:%04d", plug:get_info ().unique_id, index)
            plug:load_preset (plug:preset_by_uri (uri))
            return
        end
        i = i + 1
    end
end

function dsp_run (_, _, n_samples)
    local ctrl = CtrlPorts:array ()
    local count = 0
    local function send (data)
        count = count + 1
        midiout[count] = { time = 1, data = data }
    end

    for _, event in ipairs (midiin) do
        count = count + 1
        midiout[count] = event
    end

    local hold = ctrl[1] > 0.5
    if hold ~= holding then
        for _, note in ipairs (chord) do
            send (hold and { 0x90, note, 100 } or { 0x80, note, 0 })
        end
        holding = hold
    end

    -- "Program" n chooses program n - 1; 0 chooses none.
    local program = math.floor (ctrl[2] + 0.5)
    if program ~= lastProgram then
        if program > 0 then chooseProgram (program - 1) end
        lastProgram = program
    end
end
