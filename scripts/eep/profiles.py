"""The EnOcean Equipment Profiles the configurator ships (EEP 2.6.x).

Every case lists all bits of its telegram: data fields with the names and
shortcuts of the profile tables, reserved bits as R(offset, size).
Offsets count from the MSB of the first data byte (4BS: DB_3.BIT_7 = 0).
"""

from eepdef import (Case, DataCondition, F, Func, LRN, R, Rorg, StatusCondition, Type)

DEG = "\u00b0C"

# ---------------------------------------------------------------- RPS (F6)

STYLE1 = {"I": "switch light on, dim light down, move blind closed",
          "0": "switch light off, dim light up, move blind open"}
STYLE2 = {"I": "switch light on, dim light up, move blind open",
          "0": "switch light off, dim light down, move blind closed"}


def rocker_enum(style, rockers):
    out = []
    for i, name in enumerate("ABCD"[:rockers]):
        out.append((str(2 * i), f"Button {name}I ({style['I']})"))
        out.append((str(2 * i + 1), f"Button {name}0 ({style['0']})"))
    return out


def rocker_switch(number, title, style, rockers, t21, description):
    buttons = rocker_enum(style, rockers)
    eb = [("0", "released"), ("1", "pressed")]
    if rockers == 2:
        count = F("Number of buttons pressed simultaneously", "R1",
                  "Number of buttons pressed simultaneously (other bit combinations are not valid)",
                  0, 3, enum=[("0", "no button"), ("3", "3 or 4 buttons")])
    else:
        count = F("Number of buttons pressed simultaneously", "R1",
                  "Number of buttons pressed simultaneously", 0, 3,
                  enum=[("0", "no button pressed")] +
                       [(str(n - 1), f"{n} buttons pressed") for n in range(2, 9)])
    return Type(number, title, [
        Case(f"T21={t21}, NU=1: Rocker actions", [
            F("Rocker 1st action", "R1", "Rocker 1st action", 0, 3, enum=buttons),
            F("Energy Bow", "EB", "Energy bow", 3, 1, enum=eb),
            F("Rocker 2nd action", "R2", "Rocker 2nd action", 4, 3, enum=buttons),
            F("2nd Action", "SA", "2nd action", 7, 1,
              enum=[("0", "No 2nd action"), ("1", "2nd action valid")]),
        ], StatusCondition(t21, 1)),
        Case(f"T21={t21}, NU=0: Buttons pressed simultaneously", [
            count,
            F("Energy Bow", "EB", "Energy bow", 3, 1, enum=eb),
            R(4, 4),
        ], StatusCondition(t21, 0)),
    ], description)


STYLE1_TEXT = ("Rocker switch module installed in 0-STATE up position; "
               "application style 1, widely used in the EU")
STYLE2_TEXT = ("Rocker switch module installed in I-STATE up position; "
               "application style 2, typically used in the US and Canada")

RPS = Rorg(0xF6, "RPS Telegram", 8, [
    Func(0x02, "Rocker Switch, 2 Rocker", [
        rocker_switch(0x01, "Light and Blind Control - Application Style 1", STYLE1, 2, 1, STYLE1_TEXT),
        rocker_switch(0x02, "Light and Blind Control - Application Style 2", STYLE2, 2, 1, STYLE2_TEXT),
    ]),
    Func(0x03, "Rocker Switch, 4 Rocker", [
        rocker_switch(0x01, "Light and Blind Control - Application Style 1", STYLE1, 4, 0, STYLE1_TEXT),
        rocker_switch(0x02, "Light and Blind Control - Application Style 2", STYLE2, 4, 0, STYLE2_TEXT),
    ]),
    Func(0x04, "Position Switch, Home and Office Application", [
        Type(0x01, "Key Card Activated Switch", [
            Case("T21=1, NU=1: Key card inserted", [
                F("Key Card", "KC", "Key card state", 0, 8, enum=[("0x70", "inserted")]),
            ], StatusCondition(1, 1)),
            Case("T21=1, NU=0: Key card taken out", [
                F("Key Card", "KC", "Key card state", 0, 8, enum=[("0x00", "taken out")]),
            ], StatusCondition(1, 0)),
        ], "Insertion of the key card sends an N-message, taking it out a U-message"),
    ]),
    Func(0x05, "Detectors", [
        Type(0x01, "Liquid Leakage Sensor (mechanic harvester)", [
            Case("T21=1, NU=1: Water sensor", [
                F("Water sensor", "WAS", "Alert signal that the sensor detected water leakage",
                  0, 8, enum=[("0x11", "Water detected")]),
            ], StatusCondition(1, 1)),
        ]),
    ]),
    Func(0x10, "Mechanical Handle", [
        Type(0x00, "Window Handle", [
            Case("T21=1, NU=0: Window handle", [
                F("Window handle", "WIN", "Movement of the window handle", 0, 8,
                  enum=[("0b11X0XXXX", "handle left or right (window open)"),
                        ("0b1111XXXX", "handle down (window closed)"),
                        ("0b1101XXXX", "handle up (window tilted)")],
                  note="bits marked X are undefined and must not be evaluated"),
            ], StatusCondition(1, 0)),
        ]),
    ]),
])

# ---------------------------------------------------------------- 1BS (D5)

ONE_BS = Rorg(0xD5, "1BS Telegram", 8, [
    Func(0x00, "Contacts and Switches", [
        Type(0x01, "Single Input Contact", [
            Case("Data telegram", [
                R(0, 4),
                F("Learn Button", "LRN", "Learn button", 4, 1,
                  enum=[("0", "pressed"), ("1", "not pressed")]),
                R(5, 2),
                F("Contact", "CO", "Contact state", 7, 1, enum=[("0", "open"), ("1", "closed")]),
            ]),
        ]),
    ]),
])

# ---------------------------------------------------------------- 4BS (A5)


def signed(v):
    """Scale limits are written with their sign, as in the profile tables."""
    if isinstance(v, str):
        return v
    return f"+{v:g}" if v > 0 else f"{v:g}"


def deg_text(v):
    return f"{signed(v)}{DEG}"


def data_case(fields, title="Data telegram"):
    return [Case(title, fields)]


def temp8(number, lo, hi):
    return Type(number, f"Temperature Sensor Range {deg_text(lo)} to {deg_text(hi)}", data_case([
        R(0, 16),
        F("Temperature", "TMP", "Temperature (linear)", 16, 8,
          valid=(255, 0), scale=(signed(lo), signed(hi)), unit=DEG),
        R(24, 4), LRN(), R(29, 3),
    ]))


def temp10(number, lo, hi):
    return Type(number, f"10 Bit Temperature Sensor Range {deg_text(lo)} to {deg_text(hi)}", data_case([
        R(0, 14),
        F("Temperature", "TMP", "Temperature (linear)", 14, 10,
          valid=(1023, 0), scale=(signed(lo), signed(hi)), unit=DEG),
        R(24, 4), LRN(), R(29, 3),
    ]))


TEMP8_RANGES = [
    (0x01, -40, 0), (0x02, -30, 10), (0x03, -20, 20), (0x04, -10, 30), (0x05, 0, 40),
    (0x06, 10, 50), (0x07, 20, 60), (0x08, 30, 70), (0x09, 40, 80), (0x0A, 50, 90),
    (0x0B, 60, 100),
    (0x10, -60, 20), (0x11, -50, 30), (0x12, -40, 40), (0x13, -30, 50), (0x14, -20, 60),
    (0x15, -10, 70), (0x16, 0, 80), (0x17, 10, 90), (0x18, 20, 100), (0x19, 30, 110),
    (0x1A, 40, 120), (0x1B, 50, 130),
]

A5_02 = Func(0x02, "Temperature Sensors",
             [temp8(n, lo, hi) for n, lo, hi in TEMP8_RANGES] +
             [temp10(0x20, -10, 41.2), temp10(0x30, -40, 62.3)])


def hum_temp(number, title, lo, hi):
    return Type(number, title, data_case([
        R(0, 8),
        F("Humidity", "HUM", "Rel. Humidity (linear)", 8, 8, valid=(0, 250), scale=(0, 100), unit="%"),
        F("Temperature", "TMP", "Temperature (linear)", 16, 8,
          valid=(0, 250), scale=(signed(lo), signed(hi)), unit=DEG),
        R(24, 4), LRN(), R(29, 1),
        F("T-Sensor", "TSN", "Availability of the Temperature Sensor", 30, 1,
          enum=[("0", "not available"), ("1", "available")]),
        R(31, 1),
    ]))


A5_04 = Func(0x04, "Temperature and Humidity Sensor", [
    hum_temp(0x01, "Range 0\u00b0C to +40\u00b0C and 0% to 100%", 0, 40),
    hum_temp(0x02, "Range -20\u00b0C to +60\u00b0C and 0% to 100%", -20, 60),
    Type(0x03, "Range -20\u00b0C to +60\u00b0C 10bit-measurement and 0% to 100%", data_case([
        F("Humidity", "HUM", "Rel. Humidity (linear)", 0, 8, valid=(0, 255), scale=(0, 100), unit="%"),
        R(8, 6),
        F("Temperature", "TMP", "Temperature (linear)", 14, 10,
          valid=(0, 1023), scale=("-20", "+60"), unit=DEG),
        R(24, 4), LRN(), R(29, 2),
        F("Telegram Type", "TTP", "Telegram type", 31, 1,
          enum=[("0", "Heartbeat"), ("1", "Event triggered")]),
    ])),
])

SVC_51 = dict(valid=(0, 255), scale=(0, 5.1), unit="V")
SVC_50 = dict(valid=(0, 250), scale=(0, 5.0), unit="V", note="251 to 255 reserved for error code")


def light_two_ranges(number, title, ill2, ill1):
    return Type(number, title, data_case([
        F("Supply voltage", "SVC", "Supply voltage (linear)", 0, 8, **SVC_51),
        F("Illumination 2", "ILL2", "Illumination (linear), range selected by RS = 1",
          8, 8, valid=(0, 255), scale=ill2, unit="lx"),
        F("Illumination 1", "ILL1", "Illumination (linear), range selected by RS = 0",
          16, 8, valid=(0, 255), scale=ill1, unit="lx"),
        R(24, 4), LRN(), R(29, 2),
        F("Range select", "RS", "Range select", 31, 1,
          enum=[("0", "Range acc. to DB_1 (ILL1)"), ("1", "Range acc. to DB_2 (ILL2)")]),
    ]))


A5_06 = Func(0x06, "Light Sensor", [
    light_two_ranges(0x01, "Range 300lx to 60.000lx", (300, 30000), (600, 60000)),
    light_two_ranges(0x02, "Range 0lx to 1.020lx", (0, 510), (0, 1020)),
    Type(0x03, "10-bit measurement (1-Lux resolution) with range 0lx to 1000lx", data_case([
        F("Supply voltage", "SVC", "Supply voltage (linear)", 0, 8, **SVC_50),
        F("Illumination", "ILL", "Illumination (linear); DB_2 = 8 MSB, DB_1 = 2 LSB", 8, 10,
          valid=(0, 1000), scale=(0, 1000), unit="lx", note="1001 = over range, 1002 to 1023 reserved"),
        R(18, 10), LRN(), R(29, 3),
    ])),
])

PIR_MOTION = [("0", "Uncertain of occupancy status"), ("1", "Motion detected")]

A5_07 = Func(0x07, "Occupancy Sensor", [
    Type(0x01, "Occupancy with Supply voltage monitor", data_case([
        F("Supply voltage (OPTIONAL)", "SVC", "Supply voltage / super cap. (linear)", 0, 8, **SVC_50),
        R(8, 8),
        F("PIR Status", "PIRS", "PIR status", 16, 8,
          enum=[("0..127", "PIR off"), ("128..255", "PIR on")]),
        R(24, 4), LRN(), R(29, 2),
        F("Supply voltage availability", "SVA", "Supply voltage availability at DB_3", 31, 1,
          enum=[("0", "Supply voltage is not supported"), ("1", "Supply voltage is supported")]),
    ])),
    Type(0x02, "Occupancy with Supply voltage monitor", data_case([
        F("Supply voltage (REQUIRED)", "SVC", "Supply voltage / super cap. (linear)", 0, 8, **SVC_50),
        R(8, 16),
        F("PIR Status", "PIRS", "PIR status", 24, 1, enum=PIR_MOTION),
        R(25, 3), LRN(), R(29, 3),
    ])),
    Type(0x03, "Occupancy with Supply voltage monitor and 10-bit illumination measurement", data_case([
        F("Supply voltage (REQUIRED)", "SVC", "Supply voltage (linear)", 0, 8, **SVC_50),
        F("Illumination", "ILL", "Illumination (linear); DB_2 = 8 MSB, DB_1 = 2 LSB", 8, 10,
          valid=(0, 1000), scale=(0, 1000), unit="lx", note="1001 = over range, 1002 to 1023 reserved"),
        R(18, 6),
        F("PIR Status", "PIRS", "PIR status", 24, 1, enum=PIR_MOTION),
        R(25, 3), LRN(), R(29, 3),
    ])),
])


def light_temp_occ(number, title, ill_max, lo, hi):
    return Type(number, title, data_case([
        F("Supply voltage", "SVC", "Supply voltage (linear)", 0, 8, **SVC_51),
        F("Illumination", "ILL", "Illumination (linear)", 8, 8, valid=(0, 255), scale=(0, ill_max), unit="lx"),
        F("Temperature", "TMP", "Temperature (linear)", 16, 8,
          valid=(0, 255), scale=(signed(lo), signed(hi)), unit=DEG),
        R(24, 4), LRN(), R(29, 1),
        F("PIR Status", "PIRS", "PIR status", 30, 1, enum=[("0", "PIR on"), ("1", "PIR off")]),
        F("Occupancy Button", "OCC", "Occupancy button", 31, 1,
          enum=[("0", "Button pressed"), ("1", "Button released")]),
    ]))


A5_08 = Func(0x08, "Light, Temperature and Occupancy Sensor", [
    light_temp_occ(0x01, "Range 0lx to 510lx, 0\u00b0C to +51\u00b0C and Occupancy Button", 510, 0, 51),
    light_temp_occ(0x02, "Range 0lx to 1020lx, 0\u00b0C to +51\u00b0C and Occupancy Button", 1020, 0, 51),
    light_temp_occ(0x03, "Range 0lx to 1530lx, -30\u00b0C to +50\u00b0C and Occupancy Button", 1530, -30, 50),
])

A5_09 = Func(0x09, "Gas Sensor", [
    Type(0x04, "CO2 Sensor", data_case([
        F("Humidity", "HUM", "Rel. Humidity (linear), 0.5 % = 1 bit", 0, 8,
          valid=(0, 200), scale=(0, 100), unit="%"),
        F("Concentration", "Conc", "Concentration (linear), increment = 10 ppm", 8, 8,
          valid=(0, 255), scale=(0, 2550), unit="ppm"),
        F("Temperature", "TMP", "Temperature (linear), increment = 0.2 \u00b0C", 16, 8,
          valid=(0, 255), scale=(0, "+51.0"), unit=DEG),
        R(24, 4), LRN(),
        F("H-Sensor", "HSN", "Availability of the humidity sensor", 29, 1,
          enum=[("0", "Humidity Sensor not available"), ("1", "Humidity Sensor available")]),
        F("T-Sensor", "TSN", "Availability of the temperature sensor", 30, 1,
          enum=[("0", "Temperature Sensor not available"), ("1", "Temperature Sensor available")]),
        R(31, 1),
    ])),
])


# Room operating panels: which of fan speed (DB_3), set point (DB_2) and the
# DB_0.BIT_0 input each type carries; temperature is always DB_1.
def fan():
    return F("Turn-switch for fan speed", "FAN", "Turn-switch for fan speed", 0, 8,
             enum=[("210..255", "Stage Auto"), ("190..209", "Stage 0"), ("165..189", "Stage 1"),
                   ("145..164", "Stage 2"), ("0..144", "Stage 3")])


def setpoint():
    return F("Set point", "SP", "Set point (linear), Min. to Max.", 8, 8,
             valid=(0, 255), scale=(0, 255), unit="N/A")


def room_temp():
    return F("Temperature", "TMP", "Temperature (linear)", 16, 8, valid=(255, 0), scale=(0, "+40"), unit=DEG)


def occupancy():
    return F("Occupancy", "OCC", "Occupancy button", 31, 1,
             enum=[("0", "Button pressed"), ("1", "Button released")])


def slide_switch(name="Slide switch 0/I"):
    return F(name, "SLSW", "Slide switch 0/I or slide switch Day/Night", 31, 1,
             enum=[("0", "Position I / Night / Off"), ("1", "Position O / Day / On")])


def contact_state():
    return F("Contact State", "CTST", "Contact state", 31, 1, enum=[("0", "closed"), ("1", "open")])


def room_panel(number, title, has_fan, has_sp, bit0):
    fields = [fan() if has_fan else R(0, 8), setpoint() if has_sp else R(8, 8), room_temp(),
              R(24, 4), LRN()]
    if bit0 is None:
        fields.append(R(29, 3))
    else:
        fields += [R(29, 2), bit0()]
    if not has_fan and not has_sp:  # DB_3 and DB_2 unused: one reserved run of 16 bits
        fields = [R(0, 16)] + fields[2:]
    return Type(number, title, data_case(fields))


A5_10 = Func(0x10, "Room Operating Panel", [
    room_panel(0x01, "Temperature Sensor, Set Point, Fan Speed and Occupancy Control", True, True, occupancy),
    room_panel(0x02, "Temperature Sensor, Set Point, Fan Speed and Day/Night Control", True, True, slide_switch),
    room_panel(0x03, "Temperature Sensor, Set Point Control", False, True, None),
    room_panel(0x04, "Temperature Sensor, Set Point and Fan Speed Control", True, True, None),
    room_panel(0x05, "Temperature Sensor, Set Point and Occupancy Control", False, True, occupancy),
    room_panel(0x06, "Temperature Sensor, Set Point and Day/Night Control", False, True, slide_switch),
    room_panel(0x07, "Temperature Sensor, Fan Speed Control", True, False, None),
    room_panel(0x08, "Temperature Sensor, Fan Speed and Occupancy Control", True, False, occupancy),
    room_panel(0x09, "Temperature Sensor, Fan Speed and Day/Night Control", True, False, slide_switch),
    room_panel(0x0A, "Temperature Sensor, Set Point Adjust and Single Input Contact", False, True, contact_state),
    room_panel(0x0B, "Temperature Sensor and Single Input Contact", False, False, contact_state),
    room_panel(0x0C, "Temperature Sensor and Occupancy Control", False, False, occupancy),
    room_panel(0x0D, "Temperature Sensor and Day/Night Control", False, False,
               lambda: slide_switch("Slide switch")),
])


def meter(number, title, mr_text, ch, cumulative_unit, current_unit):
    return Type(number, title, data_case([
        F("Meter reading", "MR", mr_text, 0, 24, valid=(0, 16777215),
          note="scaled by the divisor DIV, unit selected by DT"),
        ch,
        LRN(),
        F("Data type (unit)", "DT", "Current value or cumulative value", 29, 1,
          enum=[("0", f"Cumulative value ({cumulative_unit})"), ("1", f"Current value ({current_unit})")]),
        F("Divisor (scale)", "DIV", "Divisor for the meter reading", 30, 2,
          enum=[("0", "x/1"), ("1", "x/10"), ("2", "x/100"), ("3", "x/1000")]),
    ]))


def tariff():
    return F("Tariff info", "TI", "Tariff info", 24, 4, valid=(0, 15), scale=(0, 15))


A5_12 = Func(0x12, "Automated Meter Reading (AMR)", [
    meter(0x00, "Counter", "Current value or cumulative counter value",
          F("Measurement channel", "CH", "Measurement channel", 24, 4, valid=(0, 15), scale=(0, 15)),
          "1", "1/s"),
    meter(0x01, "Electricity", "Current value in W or cumulative value in kWh", tariff(), "kWh", "W"),
    meter(0x02, "Gas", "Current value in liter/s or cumulative value in m3", tariff(), "m3", "liter/s"),
    meter(0x03, "Water", "Current value in liter/s or cumulative value in m3", tariff(), "m3", "liter/s"),
])

A5_13 = Func(0x13, "Environmental Applications", [
    Type(0x01, "Weather Station", data_case([
        F("Dawn sensor", "DWS", "Dawn sensor", 0, 8, valid=(0, 255), scale=(0, 999), unit="lx"),
        F("Temperature", "TMP", "Outdoor temperature", 8, 8, valid=(0, 255), scale=("-40", "+80"), unit=DEG),
        F("Wind speed", "WND", "Wind speed", 16, 8, valid=(0, 255), scale=(0, 70), unit="m/s"),
        F("Identifier", "ID", "Identifier", 24, 4, enum=[("0x1", "Weather station data")]),
        LRN(),
        F("Day / Night", "D/N", "Day / Night", 29, 1, enum=[("0", "Day"), ("1", "Night")]),
        F("Rain Indication", "RAN", "Rain indication", 30, 1, enum=[("0", "No Rain"), ("1", "Rain")]),
        R(31, 1),
    ]), "Telegrams of A5-13-02 to A5-13-06 from the same sender are told apart by the identifier"),
])


def mf_svc():
    return F("Supply voltage", "SVC", "Supply voltage / super cap. (linear)", 0, 8, **SVC_50)


def mf_ill():
    return F("Illumination", "ILL", "Illumination (linear)", 8, 8, valid=(0, 250), scale=(0, 1000), unit="lx",
             note="251 = over range, 252 to 255 reserved")


def mf_vib():
    return F("Vibration", "VIB", "Vibration", 30, 1,
             enum=[("0", "No vibration detected"), ("1", "Vibration detected")])


def mf_ct():
    return F("Contact", "CT", "Contact", 31, 1, enum=[("0", "Contact closed"), ("1", "Contact open")])


A5_14 = Func(0x14, "Multi-Func Sensor", [
    Type(0x01, "Single Input Contact (Window/Door), Supply voltage monitor", data_case([
        mf_svc(), R(8, 20), LRN(), R(29, 2), mf_ct()])),
    Type(0x02, "Single Input Contact (Window/Door), Supply voltage monitor and Illumination", data_case([
        mf_svc(), mf_ill(), R(16, 12), LRN(), R(29, 2), mf_ct()])),
    Type(0x03, "Single Input Contact (Window/Door), Supply voltage monitor and Vibration", data_case([
        mf_svc(), R(8, 20), LRN(), R(29, 1), mf_vib(), mf_ct()])),
    Type(0x04, "Single Input Contact (Window/Door), Supply voltage monitor, Vibration and Illumination",
         data_case([mf_svc(), mf_ill(), R(16, 12), LRN(), R(29, 1), mf_vib(), mf_ct()])),
    Type(0x05, "Vibration/Tilt, Supply voltage monitor", data_case([
        mf_svc(), R(8, 20), LRN(), R(29, 1), mf_vib(), R(31, 1)])),
    Type(0x06, "Vibration/Tilt, Illumination and Supply voltage monitor", data_case([
        mf_svc(), mf_ill(), R(16, 12), LRN(), R(29, 1), mf_vib(), R(31, 1)])),
])

TRUE1 = [("1", "true")]

A5_20 = Func(0x20, "HVAC Components", [
    Type(0x01, "Battery Powered Actuator", [
        Case("Direction 1: actuator to controller", [
            F("Current Value", "CV", "Current value", 0, 8, valid=(0, 100), scale=(0, 100), unit="%"),
            F("Service On", "SO", "Service on", 8, 1, enum=[("1", "on")]),
            F("Energy input enabled", "ENIE", "Energy input enabled", 9, 1, enum=TRUE1),
            F("Energy storage", "ES", "Energy storage sufficiently charged", 10, 1, enum=TRUE1),
            F("Battery capacity", "BCAP", "Battery capacity; change battery next days", 11, 1,
              enum=[("0", "true")]),
            F("Contact, cover open", "CCO", "Contact, cover open", 12, 1, enum=TRUE1),
            F("Failure temperature sensor, out of range", "FTS",
              "Failure temperature sensor, out of range", 13, 1, enum=TRUE1),
            F("Detection, window open", "DWO", "Detection, window open", 14, 1, enum=TRUE1),
            F("Actuator obstructed", "ACO", "Actuator obstructed", 15, 1, enum=TRUE1),
            F("Temperature", "TMP", "Temperature (linear)", 16, 8, valid=(0, 255), scale=(0, "+40"), unit=DEG),
            R(24, 4), LRN(), R(29, 3),
        ]),
        Case("Direction 2: controller to actuator", [
            F("Valve position or Temperature Setpoint", "SP",
              "Valve position or temperature set point (linear), selected by SPS", 0, 8,
              note="valve position: valid range 0 to 100, scale 0 to 100 %; "
                   "temperature set point: valid range 0 to 255, scale 0 to +40 " + DEG),
            F("Temperature from RCU", "TMP", "Actual temperature from the room control unit", 8, 8,
              valid=(255, 0), scale=(0, "+40"), unit=DEG),
            F("Run init sequence", "RIN", "Run init sequence", 16, 1, enum=TRUE1),
            F("Lift set", "LFS", "Lift set (adjustment to the valve stroke)", 17, 1, enum=TRUE1),
            F("Valve open / maintenance", "VO", "Valve open / maintenance", 18, 1, enum=TRUE1),
            F("Valve closed", "VC", "Valve closed", 19, 1, enum=TRUE1),
            F("Summer bit, Reduction of energy consumption", "SB",
              "Summer bit, reduction of energy consumption", 20, 1, enum=TRUE1),
            F("Set Point Selection", "SPS", "Set point selection for DB_3", 21, 1,
              enum=[("0", "Valve position (0 to 100 %)"), ("1", "Temperature set point (0 to 40 " + DEG + ")")]),
            F("Set point inverse", "SPN", "Set point inverse", 22, 1, enum=TRUE1),
            F("Select function", "RCU", "RCU or service on", 23, 1, enum=[("0", "RCU"), ("1", "service on")]),
            R(24, 4), LRN(), R(29, 3),
        ]),
    ], "Direction 1: messages from the actuator to the controller; "
       "direction 2: commands from the controller to the actuator"),
])

A5_30 = Func(0x30, "Digital Input", [
    Type(0x01, "Single Input Contact, Battery Monitor", data_case([
        R(0, 8),
        F("Supply voltage", "SVC", "Supply voltage", 8, 8,
          enum=[("0..120", "Battery LOW"), ("121..255", "Battery OK")]),
        F("Input State", "IPS", "Input state", 16, 8,
          enum=[("0..195", "Contact closed"), ("196..255", "Contact open")]),
        R(24, 4), LRN(), R(29, 3),
    ])),
])


def command(value):
    return F("Command", "COM", "Command ID", 0, 8, enum=[(f"0x{value:02X}", "command identifier")])


SWITCH_CMD = [("0", "Off"), ("1", "On")]

A5_38 = Func(0x38, "Central Command", [
    Type(0x08, "Gateway", [
        Case("0x01 Switching", [
            command(1),
            F("Time", "TIM", "Time in 1/10 seconds, 0 = no time specified", 8, 16,
              valid=(1, 65535), scale=(0.1, 6553.5), unit="s"),
            R(24, 4), LRN(),
            F("Lock/Unlock", "LCK", "Lock for the time if time > 0, unlimited without time", 29, 1,
              enum=[("0", "Unlock"), ("1", "Lock")]),
            F("Delay or duration", "DEL", "Delay or duration (if time > 0)", 30, 1,
              enum=[("0", "Duration"), ("1", "Delay")]),
            F("Switching Command", "SW", "Switching command ON/OFF", 31, 1, enum=SWITCH_CMD),
        ]),
        Case("0x02 Dimming", [
            command(2),
            F("Dimming value", "EDIM", "Dimming value (absolute 0 to 255 or relative 0 to 100)", 8, 8,
              valid=(0, 255), scale=(0, 100), unit="%"),
            F("Ramping time", "RMP", "Ramping time in seconds, 0 = no ramping, 1 to 255 = seconds to 100 %",
              16, 8, valid=(0, 255), scale=(0, 255), unit="s"),
            R(24, 4), LRN(),
            F("Dimming Range", "EDIM R", "Dimming range", 29, 1,
              enum=[("0", "Absolute value"), ("1", "Relative value")]),
            F("Store final value", "STR", "Store final value", 30, 1, enum=[("0", "No"), ("1", "Yes")]),
            F("Switching Command", "SW", "Switching command ON/OFF", 31, 1, enum=SWITCH_CMD),
        ]),
        Case("0x03 Setpoint shift", [
            command(3), R(8, 8),
            F("Setpoint", "SP", "Setpoint shift", 16, 8, valid=(0, 255), scale=(-12.7, "+12.8"), unit="K"),
            R(24, 4), LRN(), R(29, 3),
        ]),
        Case("0x04 Basic Setpoint", [
            command(4), R(8, 8),
            F("Basic Setpoint", "BSP", "Basic setpoint", 16, 8, valid=(0, 255), scale=(0, "+51.2"), unit=DEG),
            R(24, 4), LRN(), R(29, 3),
        ]),
        Case("0x05 Control variable", [
            command(5), R(8, 8),
            F("Control variable override", "CVOV", "Control variable override", 16, 8,
              valid=(0, 255), scale=(0, 100), unit="%"),
            R(24, 1),
            F("Controller mode", "CM", "Controller mode", 25, 2,
              enum=[("0", "Automatic mode selection"), ("1", "Heating"), ("2", "Cooling"), ("3", "Off")]),
            F("Controller state", "CS", "Controller state", 27, 1, enum=[("0", "Automatic"), ("1", "Override")]),
            LRN(),
            F("Energy hold off", "ENHO", "Energy hold off", 29, 1,
              enum=[("0", "Normal"), ("1", "Energy holdoff / dew point")]),
            F("Room occupancy", "RMOCC", "Room occupancy", 30, 2,
              enum=[("0", "Occupied"), ("1", "Unoccupied"), ("2", "Standby")]),
        ]),
        Case("0x06 Fan stage", [
            command(6), R(8, 8),
            F("FanStage override", "FO", "Fan stage override", 16, 8,
              enum=[("0", "Stage 0"), ("1", "Stage 1"), ("2", "Stage 2"), ("3", "Stage 3"), ("255", "Auto")]),
            R(24, 4), LRN(), R(29, 3),
        ]),
        Case("0x07 Blind Central Command", [
            command(7),
            F("Parameter 1", "P1", "Function defined parameter value", 8, 8,
              note="FUNC 4: position 0 to 100 %; FUNC 5, 6, 7: seconds; FUNC 8: reversion time 0.1 s steps; "
                   "FUNC 9: minimal position; FUNC 10: angle at SHUT; FUNC 11: position logic"),
            F("Parameter 2", "P2", "Function defined parameter value", 16, 8,
              note="FUNC 4: angle (bit 7 sign, bits 6 to 0 in 2 degree steps); FUNC 5, 6: 0.1 s steps; "
                   "FUNC 7: runtime to open; FUNC 9: maximal position; FUNC 10: angle at OPEN"),
            F("Function", "FUNC", "Function", 24, 4,
              enum=[("0", "Do nothing, status request"), ("1", "Blind stops"), ("2", "Blind opens"),
                    ("3", "Blind closes"), ("4", "Blind drives to position with angle value"),
                    ("5", "Blind opens for time and angle"), ("6", "Blind closes for time and angle"),
                    ("7", "Set runtime parameters"), ("8", "Set angle configuration"),
                    ("9", "Set min, max values"), ("10", "Set slat angle for SHUT and OPEN position"),
                    ("11", "Set position logic")]),
            LRN(),
            F("Send status flag", "SSF", "Send status flag", 29, 1,
              enum=[("0", "Send new status of device"), ("1", "Send no status")]),
            F("Pos. and Angle flag", "PAF", "Position and angle flag", 30, 1,
              enum=[("0", "No angle and position value available"), ("1", "Angle and position value available")]),
            F("Service Mode Flag", "SMF", "Service mode flag", 31, 1,
              enum=[("0", "Normal operation"), ("1", "Service mode")]),
        ]),
    ], "The command in DB_3 selects the case"),
])

FOUR_BS = Rorg(0xA5, "4BS Telegram", 32, [A5_02, A5_04, A5_06, A5_07, A5_08, A5_09, A5_10, A5_12,
                                          A5_13, A5_14, A5_20, A5_30, A5_38])

# ---------------------------------------------------------------- VLD (D2)

IO_ALL = [("0x00..0x1D", "Output channel (to load)"), ("0x1E", "All output channels supported by the device"),
          ("0x1F", "Input channel (from mains supply)")]
IO_ONE = [("0x00..0x1D", "Output channel (to load)"), ("0x1E", "Not applicable, do not use"),
          ("0x1F", "Input channel (from mains supply)")]
UNIT_ENUM = [("0x00", "Energy [Ws]"), ("0x01", "Energy [Wh]"), ("0x02", "Energy [KWh]"),
             ("0x03", "Power [W]"), ("0x04", "Power [KW]"), ("0x05..0x07", "Not used")]
PILOT_ENUM = [("0x00", "Off"), ("0x01", "Comfort"), ("0x02", "Eco"), ("0x03", "Anti-freeze"),
              ("0x04", "Comfort-1"), ("0x05", "Comfort-2")]
TIMER_ENUM = [("0x0000", "Timer deactivated"), ("0x0001..0xFFFE", "0.1 s to 6553.4 s"),
              ("0xFFFF", "Does not modify saved value")]
DIM_TIMER = [("0x00", "Not used"), ("0x01..0x0F", "0.5 s to 7.5 s in steps of 0.5 s")]


def cmd_field(value):
    return F("Command ID", "CMD", "Command identifier", 4, 4, enum=[(f"0x{value:02X}", f"ID {value:02X}")])


def io(enum=IO_ALL):
    return F("I/O channel", "I/O", "I/O channel", 11, 5, enum=enum)


def output_value(invalid_text):
    return F("Output value", "OV", "Output value", 17, 7,
             enum=[("0x00", "Output value 0% or OFF"), ("0x01..0x64", "Output value 1% to 100% or ON"),
                   ("0x65..0x7E", "Not used"), ("0x7F", invalid_text)])


def ext_interface_fields():
    return [
        F("Auto OFF Timer", "AOT", "Timer to automatically set OFF output channel when it is set ON", 16, 16,
          enum=TIMER_ENUM),
        F("Delay OFF Timer", "DOT",
          "Delay timer before setting output channel to OFF value received by radio command", 32, 16,
          enum=TIMER_ENUM),
        F("External Switch/Push Button", "EBM", "External interface mode", 48, 2,
          enum=[("0b00", "Not applicable"), ("0b01", "External Switch"), ("0b10", "External Push Button"),
                ("0b11", "Auto detect")]),
        F("2-state switch", "SWT", "Switching state", 50, 1,
          enum=[("0b0", "Change of key state sets ON or OFF"),
                ("0b1", "Specific ON/OFF positions: ON when contacts are closed, OFF when open")]),
        R(51, 5),
    ]


def vld_case(value, title, fields, length):
    return Case(f"CMD 0x{value:X} - {title}", fields, DataCondition(value, 4, 4), length=length)


def d2_01_cases():
    return [
        vld_case(0x1, "Actuator Set Output", [
            R(0, 4), cmd_field(0x1),
            F("Dim value", "DV", "Dim value", 8, 3,
              enum=[("0x00", "Switch to new output value"), ("0x01", "Dim to new output value - dim timer 1"),
                    ("0x02", "Dim to new output value - dim timer 2"),
                    ("0x03", "Dim to new output value - dim timer 3"), ("0x04", "Stop dimming"),
                    ("0x05..0x07", "not used")]),
            io(), R(16, 1), output_value("Output value not valid / not applicable"),
        ], 24),
        vld_case(0x2, "Actuator Set Local", [
            F("Taught-in devices", "d/e", "Taught-in devices", 0, 1,
              enum=[("0b0", "Disable taught-in devices (with different EEP)"),
                    ("0b1", "Enable taught-in devices (with different EEP)")]),
            R(1, 3), cmd_field(0x2),
            F("Over current shut down", "OC", "Over current shut down", 8, 1,
              enum=[("0b0", "static off"), ("0b1", "automatic restart")]),
            F("reset over current shut down", "RO", "Reset over current shut down", 9, 1,
              enum=[("0b0", "not active"), ("0b1", "trigger signal")]),
            F("Local control", "LC", "Local control", 10, 1,
              enum=[("0b0", "Disable local control"), ("0b1", "Enable local control")]),
            io(),
            F("Dim timer 2", "DT2", "Dim timer 2 (medium)", 16, 4, enum=DIM_TIMER),
            F("Dim timer 3", "DT3", "Dim timer 3 (slow)", 20, 4, enum=DIM_TIMER),
            F("User interface indication", "d/n", "User interface indication", 24, 1,
              enum=[("0b0", "day operation"), ("0b1", "night operation")]),
            F("Power Failure", "PF", "Power failure detection", 25, 1,
              enum=[("0b0", "Disable Power Failure Detection"), ("0b1", "Enable Power Failure Detection")]),
            F("Default state", "DS", "Default state", 26, 2,
              enum=[("0b00", "0% or OFF"), ("0b01", "100% or ON"), ("0b10", "remember previous state"),
                    ("0b11", "Not used")]),
            F("Dim timer 1", "DT1", "Dim timer 1 (fast)", 28, 4, enum=DIM_TIMER),
        ], 32),
        vld_case(0x3, "Actuator Status Query", [R(0, 4), cmd_field(0x3), R(8, 3), io()], 16),
        vld_case(0x4, "Actuator Status Response", [
            F("Power Failure", "PF", "Power failure detection", 0, 1,
              enum=[("0b0", "Power Failure Detection disabled/not supported"),
                    ("0b1", "Power Failure Detection enabled")]),
            F("Power Failure Detection", "PFD", "Power failure detected", 1, 1,
              enum=[("0b0", "Power Failure not detected/not supported/disabled"),
                    ("0b1", "Power Failure Detected")]),
            R(2, 2), cmd_field(0x4),
            F("Over current switch off", "OC", "Over current switch off", 8, 1,
              enum=[("0b0", "ready / not supported"), ("0b1", "executed")]),
            F("Error level", "EL", "Error level", 9, 2,
              enum=[("0b00", "hardware OK"), ("0b01", "hardware warning"), ("0b10", "hardware failure"),
                    ("0b11", "not supported")]),
            io(IO_ONE),
            F("Local control", "LC", "Local control", 16, 1,
              enum=[("0b0", "Local control disabled / not supported"), ("0b1", "Local control enabled")]),
            output_value("output value not valid / not set"),
        ], 24),
        vld_case(0x5, "Actuator Set Measurement", [
            R(0, 4), cmd_field(0x5),
            F("Report measurement", "RM", "Report measurement", 8, 1,
              enum=[("0b0", "query only"), ("0b1", "query / auto reporting")]),
            F("Reset measurement", "RE", "Reset measurement", 9, 1,
              enum=[("0b0", "not active"), ("0b1", "trigger signal")]),
            F("Measurement mode", "e/p", "Measurement mode", 10, 1,
              enum=[("0b0", "Energy measurement"), ("0b1", "Power measurement")]),
            io(),
            F("Measurement delta to be reported (LSB)", "MD_LSB", "Measurement delta, 4 least significant bits",
              16, 4, valid=(0, 15), note="with MD_MSB one 12 bit value MD_MSB * 16 + MD_LSB, 0 to 4095"),
            R(20, 1),
            F("Unit", "UN", "Unit", 21, 3, enum=UNIT_ENUM),
            F("Measurement delta to be reported (MSB)", "MD_MSB", "Measurement delta, 8 most significant bits",
              24, 8, valid=(0, 255), note="with MD_LSB one 12 bit value MD_MSB * 16 + MD_LSB, 0 to 4095"),
            F("Maximum time between two subsequent actuator messages", "MAT",
              "Maximum time between two measurement response messages", 32, 8,
              valid=(1, 255), scale=(10, 2550), unit="s", note="0 reserved"),
            F("Minimum time between two subsequent actuator messages", "MIT",
              "Minimum time between two measurement response messages", 40, 8,
              valid=(1, 255), scale=(1, 255), unit="s", note="0 reserved"),
        ], 48),
        vld_case(0x6, "Actuator Measurement Query", [
            R(0, 4), cmd_field(0x6), R(8, 2),
            F("Query", "qu", "Query", 10, 1, enum=[("0b0", "Query energy"), ("0b1", "Query power")]),
            io(),
        ], 16),
        vld_case(0x7, "Actuator Measurement Response", [
            R(0, 4), cmd_field(0x7),
            F("Unit", "UN", "Unit", 8, 3, enum=UNIT_ENUM),
            io(IO_ONE),
            F("Measurement value (4 bytes)", "MV", "Measurement value, DB_3 = MSB, DB_0 = LSB", 16, 32,
              valid=(0, 4294967295), unit="according to UN"),
        ], 48),
        vld_case(0x8, "Actuator Set Pilot Wire Mode", [
            R(0, 4), cmd_field(0x8), R(8, 5),
            F("Pilotwire mode", "PM", "Pilot wire mode", 13, 3, enum=PILOT_ENUM),
        ], 16),
        vld_case(0x9, "Actuator Pilot Wire Mode Query", [R(0, 4), cmd_field(0x9)], 8),
        vld_case(0xA, "Actuator Pilot Wire Mode Response", [
            R(0, 4), cmd_field(0xA), R(8, 5),
            F("Pilotwire mode", "PM", "Pilot wire mode", 13, 3, enum=PILOT_ENUM),
        ], 16),
        vld_case(0xB, "Actuator Set External Interface Settings", [
            R(0, 4), cmd_field(0xB), R(8, 3), io(),
        ] + ext_interface_fields(), 56),
        vld_case(0xC, "Actuator External Interface Settings Query", [
            R(0, 4), cmd_field(0xC), R(8, 3), io(),
        ], 16),
        vld_case(0xD, "Actuator External Interface Settings Response", [
            R(0, 4), cmd_field(0xD), R(8, 3),
            io([("0x00..0x1D", "Output channel (to load)"), ("0x1E", "Not applicable"),
                ("0x1F", "Input channel (from mains supply)")]),
        ] + ext_interface_fields(), 56),
    ]


D2_01 = Func(0x01, "Electronic switches and dimmers with Energy Measurement and Local Control",
             [Type(n, f"Type 0x{n:02X}", d2_01_cases()) for n in range(0x00, 0x13)])

CHANNEL_1 = [("0", "Channel 1")]

D2_05 = Func(0x05, "Blinds Control for Position and Angle", [
    Type(0x00, "Type 0x00", [
        Case("CMD 1 - Go to Position and Angle", [
            R(0, 1),
            F("Position", "POS", "Vertical position", 1, 7, valid=(0, 100), scale=(0, 100), unit="%",
              note="127 = do not change"),
            R(8, 1),
            F("Angle", "ANG", "Rotation angle", 9, 7, valid=(0, 100), scale=(0, 100), unit="%",
              note="127 = do not change"),
            R(16, 1),
            F("Repositioning", "REPO", "How to adjust the internal positioning tracker before going to the "
              "new position", 17, 3,
              enum=[("0", "Go directly to POS/ANG"), ("1", "Go up (0%), then to POS/ANG"),
                    ("2", "Go down (100%), then to POS/ANG"), ("3..7", "Reserved")]),
            R(20, 1),
            F("Locking modes", "LOCK", "Set/reset locking modes", 21, 3,
              enum=[("0", "Do not change"), ("1", "Set blockage mode"), ("2", "Set alarm mode"),
                    ("3..6", "Reserved"), ("7", "Deblockage")]),
            F("Channel", "CHN", "Channel address", 24, 4, enum=CHANNEL_1),
            F("Command ID", "CMD", "Command identifier", 28, 4, enum=[("1", "Goto command")]),
        ], DataCondition(1, 28, 4), length=32),
        Case("CMD 2 - Stop", [
            F("Channel", "CHN", "Channel address", 0, 4, enum=CHANNEL_1),
            F("Command ID", "CMD", "Command identifier", 4, 4, enum=[("2", "Stop command")]),
        ], DataCondition(2, 4, 4), length=8),
        Case("CMD 3 - Query Position and Angle", [
            F("Channel", "CHN", "Channel address", 0, 4, enum=CHANNEL_1),
            F("Command ID", "CMD", "Command identifier", 4, 4, enum=[("3", "Query command")]),
        ], DataCondition(3, 4, 4), length=8),
        Case("CMD 4 - Reply Position and Angle", [
            R(0, 1),
            F("Position", "POS", "Current vertical position", 1, 7, valid=(0, 100), scale=(0, 100), unit="%",
              note="127 = position unknown"),
            R(8, 1),
            F("Angle", "ANG", "Current rotation angle", 9, 7, valid=(0, 100), scale=(0, 100), unit="%",
              note="127 = angle unknown"),
            R(16, 5),
            F("Locking modes", "LOCK", "Current locking mode", 21, 3,
              enum=[("0", "Normal (no lock)"), ("1", "Blockage mode"), ("2", "Alarm mode"),
                    ("3..7", "Reserved")]),
            F("Channel", "CHN", "Channel address", 24, 4, enum=CHANNEL_1),
            F("Command ID", "CMD", "Command identifier", 28, 4, enum=[("4", "Reply command")]),
        ], DataCondition(4, 28, 4), length=32),
        Case("CMD 5 - Set parameters", [
            R(0, 1),
            F("Set vertical", "VERT", "Measured duration of a vertical run", 1, 15,
              valid=(500, 30000), scale=(5000, 300000), unit="ms",
              note="0 to 499 reserved, 32767 = no change"),
            F("Set rotation", "ROT", "Measured duration of rotation", 16, 8,
              valid=(1, 254), scale=(10, 2540), unit="ms", note="0 = no rotation, 255 = no change"),
            R(24, 5),
            F("Set alarm action", "AA", "Action on entering the alarm mode", 29, 3,
              enum=[("0", "No action"), ("1", "Immediate stop"), ("2", "Go up (0%)"), ("3", "Go down (100%)"),
                    ("4..6", "Reserved"), ("7", "No change")]),
            F("Channel", "CHN", "Channel address", 32, 4, enum=CHANNEL_1),
            F("Command ID", "CMD", "Command identifier", 36, 4, enum=[("5", "Set parameters command")]),
        ], DataCondition(5, 36, 4), length=40),
    ]),
])


def clamp_channel(n, offs):
    return F(f"Channel {n}", f"CH{n}", "Current value", offs, 12, valid=(0, 4095), scale=(0, 4095), unit="A",
             note="divided by 10 when DIV = 1")


def clamp(number, channels):
    fields = [
        F("Power Fail", "PF", "Power fail; all channel readings are zero in this final telegram", 0, 1,
          enum=[("0", "False"), ("1", "True")]),
        F("Divisor", "DIV", "Divisor for all channels", 1, 1, enum=[("0", "x/1"), ("1", "x/10")]),
        R(2, 6),
    ] + [clamp_channel(i + 1, 8 + 12 * i) for i in range(channels)]
    end = 8 + 12 * channels
    length = (end + 7) // 8 * 8
    if length > end:
        fields.append(R(end, length - end))
    return Type(number, f"Type 0x{number:02X}", [Case("Current measurement", fields, length=length)],
                f"A.C. current clamp with {channels} channel{'s' if channels > 1 else ''}")


D2_32 = Func(0x32, "A.C. Current Clamp", [clamp(0x00, 1), clamp(0x01, 2), clamp(0x02, 3)])

VLD = Rorg(0xD2, "VLD Telegram", None, [D2_01, D2_05, D2_32])

CATALOGUE = [RPS, ONE_BS, FOUR_BS, VLD]
