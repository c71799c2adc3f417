module parent(
    input        sys_clk,
    input        rst_n,
    output [7:0] dout
);
    wire [7:0] data;
    mid u_mid (
        .clk(sys_clk),
        .rst_n(rst_n),
        .dout(data)
    );
    assign dout = data;
endmodule
